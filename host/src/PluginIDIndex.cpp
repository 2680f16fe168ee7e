#include "PluginIDIndex.h"

namespace zorcontrolsurfacehost {

PluginIDIndex::PluginIDIndex(const std::vector<ControlSurfacePluginPtr>& plugins)
{
    first_.reserve(plugins.size());
    for (const auto& plugin : plugins) {
        zorcore::UString id = plugin->GetPluginID();
        if (!id.empty())
            first_.emplace(std::move(id), plugin.get()); // a later equal identifier loses
    }
}

ControlSurfacePluginPtr PluginIDIndex::Find(const zorcore::UString& id) const
{
    if (id.empty())
        return nullptr;
    const auto found = first_.find(id);
    return found == first_.end() ? nullptr : ControlSurfacePluginPtr(found->second);
}

} // namespace zorcontrolsurfacehost

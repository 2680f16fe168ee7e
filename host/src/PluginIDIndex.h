#pragma once

#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>

#include <zorcore/UString.h>

#include <unordered_map>
#include <vector>

namespace zorcontrolsurfacehost {

// Plug-ins by identifier, for many lookups in one operation: each plug-in is asked for its
// identifier once (through its suite when loaded, else from its cache), and a lookup gives
// the first plug-in of the list with that identifier, as a search in list order would. Valid
// while the list and the plug-ins' loaded states stay as they were when it was built.
class PluginIDIndex {
public:
    explicit PluginIDIndex(const std::vector<ControlSurfacePluginPtr>& plugins);

    // Null for an empty identifier or one that no plug-in has.
    ControlSurfacePluginPtr Find(const zorcore::UString& id) const;

private:
    std::unordered_map<zorcore::UString, ControlSurfacePlugin*> first_;
};

} // namespace zorcontrolsurfacehost

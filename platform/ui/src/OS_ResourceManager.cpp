#include <zorui/OS_ResourceManager.h>

#include "ResourceRegistry.h"

namespace zorui {

OS_ResourceManager::OS_ResourceManager(const void* addressInModule)
    : moduleBase_(ResourceRegistry::ModuleBaseOf(addressInModule))
{
}

OS_ResourceManager::~OS_ResourceManager() = default;

bool OS_ResourceManager::GetBinary(const std::string& name, const std::string& type,
                                   std::vector<unsigned char>& out) const
{
    if (!moduleBase_)
        return false;
    return ResourceRegistry::Instance().Find(moduleBase_, name, type, out);
}

} // namespace zorui

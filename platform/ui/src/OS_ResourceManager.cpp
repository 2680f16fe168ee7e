#include <zorui/OS_ResourceManager.h>

#include "ResourceRegistry.h"

namespace zorui {

OS_ResourceManager::OS_ResourceManager(const void* addressInModule)
    : fModuleBase(ResourceRegistry::ModuleBaseOf(addressInModule))
{
}

OS_ResourceManager::~OS_ResourceManager() = default;

bool OS_ResourceManager::GetBinary(const std::string& name, const std::string& type,
                                   std::vector<unsigned char>& out) const
{
    if (!fModuleBase)
        return false;
    return ResourceRegistry::Instance().Find(fModuleBase, name, type, out);
}

} // namespace zorui

#include <zorui/OS_ResourceManager.h>

namespace zorui {

OS_ResourceManager::OS_ResourceManager(const void*) {}
OS_ResourceManager::~OS_ResourceManager() = default;

bool OS_ResourceManager::GetBinary(const std::string&, const std::string&, std::vector<unsigned char>&) const {
  return false;
}

}  // namespace zorui

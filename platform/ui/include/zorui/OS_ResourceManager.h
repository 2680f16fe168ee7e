#pragma once

#include <zorui/Export.h>

#include <string>
#include <vector>

namespace zorui {

// Read-only access to the resources embedded in one loaded module (shared object or
// executable). The module is named by any address inside it. Names and types compare
// without regard to case.
class ZORUI_API OS_ResourceManager {
public:
  explicit OS_ResourceManager(const void* addressInModule);
  ~OS_ResourceManager();
  OS_ResourceManager(const OS_ResourceManager&) = delete;
  OS_ResourceManager& operator=(const OS_ResourceManager&) = delete;

  // Copies the resource's bytes into out; false (out untouched) when there is none.
  bool GetBinary(const std::string& name, const std::string& type, std::vector<unsigned char>& out) const;

  // The module's base address as the dynamic linker reports it, or nullptr if unknown.
  const void* ModuleBase() const { return moduleBase_; }

private:
  const void* moduleBase_ = nullptr;
};

}  // namespace zorui

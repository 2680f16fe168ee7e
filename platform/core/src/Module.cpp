#include <zorcore/Module.h>

#include <dlfcn.h>

namespace zorcore {

namespace {
thread_local std::string lastError;
}

ModuleHandle OpenModule(const std::string& utf8Path)
{
    dlerror();
    void* handle = dlopen(utf8Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        lastError = why ? why : "unknown loader error";
    }
    return handle;
}

std::string LastModuleError()
{
    return lastError;
}

void* GetFunctionPointerFromModuleImpl(ModuleHandle module, const char* name)
{
    if (!module || !name)
        return nullptr;
    dlerror();
    return dlsym(module, name);
}

} // namespace zorcore

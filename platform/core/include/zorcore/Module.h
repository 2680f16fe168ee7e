#pragma once

#include <zorcore/Export.h>

#include <string>

namespace zorcore {

// A mapped shared library. Modules are never unmapped: code of a plug-in may still
// be referenced (tables, threads) after the host has finished with it.
using ModuleHandle = void*;

// Maps the module at a UTF-8 path with every symbol resolved now and kept local.
// Null on failure; LastModuleError() tells why.
ZORCORE_API ModuleHandle OpenModule(const std::string& utf8Path);
ZORCORE_API std::string LastModuleError();

// The exported symbol of that name, or null.
ZORCORE_API void* GetFunctionPointerFromModuleImpl(ModuleHandle module, const char* name);

} // namespace zorcore

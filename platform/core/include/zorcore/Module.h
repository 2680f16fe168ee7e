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

namespace zorcore {

// Checks, without mapping it, that the file at the UTF-8 path is a complete shared object
// the loader can map: a regular file with an ELF header of this machine's kind, and every
// program header and loadable segment within the file. The loader maps segments beyond the
// end of a truncated file and the process dies with SIGBUS on first touch, so a damaged
// module must be refused here. Returns an empty text when it passes, else why it does not.
ZORCORE_API std::string CheckModuleFile(const std::string& utf8Path);

} // namespace zorcore

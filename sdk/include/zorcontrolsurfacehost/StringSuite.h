#pragma once

#include <zorcontrolsurfacehost/Export.h>

#include <mirvasdk/MIRVASDK_StringSuite.h>
#include <zorcore/ImmutableString.h>

// The process-wide string registry behind every string handle. Safe on any thread.
namespace zorcontrolsurfacehost::StringSuite {

// Registers a copy of the text under a fresh handle. Throws std::bad_alloc when memory runs
// out; the handle is then not written.
ZORCSH_API void Allocate(const zorcore::ImmutableString& text, MIRVASDK_String& outHandle);

// True if an entry was removed.
ZORCSH_API bool Deallocate(const MIRVASDK_String& handle);

// True if registered; the text is copied into outText, which is untouched otherwise.
ZORCSH_API bool Find(const MIRVASDK_String& handle, zorcore::ImmutableString& outText);

// Find and Deallocate under one lock.
ZORCSH_API bool FindAndDeallocate(const MIRVASDK_String& handle, zorcore::ImmutableString& outText);

// The "MIRVASDK StringSuite" table; static, never changes.
ZORCSH_API const MIRVASDK_StringSuite1* GetStringSuiteTable();

// Number of registered handles (diagnostics and tests; not a snapshot while other threads
// register or dispose).
ZORCSH_API std::size_t RegisteredCount();

} // namespace zorcontrolsurfacehost::StringSuite

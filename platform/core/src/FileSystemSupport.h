#pragma once

// Helpers shared by the file classes of the core library; not installed.

#include <zorcore/UString.h>

#include <string>

namespace zorcore::detail {

// The on-disk form of a path.
inline std::string NativePath(const UString& path) { return UTF16to8(path); }

// Throws zorcore::Error with the key, errno as first code and the path as first replacement.
[[noreturn]] void ThrowFileError(const char* messageKey, int errorNumber, const UString& path);

// Runs the test fault injector, if one is set, for an operation on path. Whatever it throws
// comes out as a zorcore::Error, the way a failing disk would report itself.
void RunWriteFaultInjector(const UString& path);

// Writes all bytes to fd, retrying short writes and interrupted calls; false with errno set
// on failure.
bool WriteAll(int fd, const void* data, std::size_t size);

// Reads exactly size bytes unless end of file comes first; returns the count read, or -1
// with errno set on failure.
long long ReadAll(int fd, void* data, std::size_t size);

// Opens path with the flags, retrying interrupted calls; -1 with errno set on failure.
int OpenRetrying(const std::string& path, int flags, unsigned mode = 0);

// Closes fd; false with errno set when the close reported a failure.
bool CloseChecked(int fd);

} // namespace zorcore::detail

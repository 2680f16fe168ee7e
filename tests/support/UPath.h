#pragma once

// A file system path as the platform layer takes it (UTF-16), for tests and benchmarks.

#include <zorcore/UString.h>

#include <filesystem>

namespace zortest {

inline zorcore::UString U(const std::filesystem::path& path)
{
    return zorcore::UTF8to16(path.string());
}

} // namespace zortest

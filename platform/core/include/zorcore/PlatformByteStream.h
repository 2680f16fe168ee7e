#pragma once

#include <zorcore/Export.h>
#include <zorcore/File.h>

#include <cstdint>
#include <memory>

namespace zorcore {

// A byte stream over a file. Failures throw zorcore::Error.
class ZORCORE_API IPlatformByteStream {
public:
    enum Flags : std::uint32_t { kRead = 1, kWrite = 2 };

    virtual ~IPlatformByteStream();
    virtual std::uint64_t Length() const = 0;
    // Reads exactly count bytes at the current position into buffer; throws on a short read.
    virtual void ReadBlock(void* buffer, std::uint64_t count) = 0;
    virtual void WriteBlock(const void* buffer, std::uint64_t count) = 0;

    // Opens the file with the given flags (kRead: 1); throws when it cannot be opened.
    static std::unique_ptr<IPlatformByteStream> Open(const File& file, std::uint32_t flags);
};

} // namespace zorcore

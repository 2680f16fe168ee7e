#pragma once

#include <zorcontrolsurfacehost/Export.h>

#include <zorcore/UString.h>

#include <cstdint>

namespace zorcontrolsurfacehost::utility {

// Copies the source into the destination, at most maxLength UTF-16 code units. With asciiOnly
// the degree sign becomes a space and every other non-ASCII unit becomes '?', for devices
// whose displays show ASCII only. Source and destination may be the same string.
ZORCSH_API void CopyString(const zorcore::UString& source, std::uint32_t maxLength, bool asciiOnly,
                           zorcore::UString& destination);

} // namespace zorcontrolsurfacehost::utility

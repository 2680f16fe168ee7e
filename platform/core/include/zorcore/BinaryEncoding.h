#pragma once

#include <zorcore/Export.h>

#include <string>
#include <vector>

namespace zorcore {

// Bytes to printable text (base64) and back; lossless for every byte value.
ZORCORE_API std::string EncodeBinaryDataToUTF8String(const std::vector<unsigned char>& bytes);
ZORCORE_API std::string EncodeBinaryDataToUTF8String(const void* data, std::size_t size);
// Returns false for text that is not a valid encoding; outBytes then holds what could be
// decoded before the fault.
ZORCORE_API bool DecodeBinaryDataFromUTF8String(const std::string& text, std::vector<unsigned char>& outBytes);

} // namespace zorcore

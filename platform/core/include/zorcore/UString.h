#pragma once

#include <zorcore/Export.h>

#include <string>
#include <string_view>

namespace zorcore {

// The library-wide text type: UTF-16 code units. Identifiers compare unit by unit.
using UString = std::u16string;

// Invalid input never throws: malformed UTF-8 and lone surrogates become U+FFFD.
ZORCORE_API std::string UTF16to8(std::u16string_view text);
ZORCORE_API UString UTF8to16(std::string_view text);

// For literal ASCII text; bytes above 0x7F are not ASCII and become U+FFFD.
ZORCORE_API UString AsciiToUTF16(std::string_view ascii);

// Replaces every malformed UTF-8 sequence by U+FFFD; valid text comes back unchanged.
ZORCORE_API std::string SanitizeUTF8(std::string_view text);

} // namespace zorcore

#pragma once

// What the property-list reader and writer agree on about the XML text form.
//
// Text that XML 1.0 cannot carry (control characters other than tab, line feed and carriage
// return, U+FFFE, U+FFFF, malformed UTF-8, unpaired UTF-16 surrogates) is written in hex
// instead, marked by encoding='hex' on its key, string or ustring element: UTF-8 bytes as two
// digits each, UTF-16 code units as four. Everything else is written as plain text, so that
// the file stays readable and any XML tool can process it.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zorcore::proplistxml {

inline constexpr const char* kRootElement = "prop.map";
inline constexpr const char* kVersion = "4";

// Nested lists below the top list. Deeper trees are refused on save as on read, so that a
// saved file can always be read back.
inline constexpr std::size_t kMaxListDepth = 256;

inline constexpr std::size_t kMaxDocumentBytes = std::size_t{1} << 30;

inline constexpr std::string_view kEncodingAttribute = "encoding";
inline constexpr std::string_view kHexEncoding = "hex";

inline constexpr const char* kReadErrorKey = "$$$/zorcore/PropList/Error/Read=The property list could not be read: ^1";
inline constexpr const char* kTooDeepErrorKey =
    "$$$/zorcore/PropList/Error/TooDeep=The property list is nested too deeply to be saved.";

// The Char production of XML 1.0.
constexpr bool IsXmlChar(char32_t c) noexcept
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

constexpr bool IsXmlSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline constexpr char kHexDigits[] = "0123456789abcdef";

constexpr int HexValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace zorcore::proplistxml

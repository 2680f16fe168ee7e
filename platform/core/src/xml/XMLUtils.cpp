#include <zorcore/xml/XMLUtils.h>

#include <zorcore/UString.h>

namespace zorcore::xml::utils {

std::string EncodeReservedCharacters(std::string_view utf8)
{
    static constexpr const char* kReplacement = "\xEF\xBF\xBD";
    const std::string text = SanitizeUTF8(utf8);
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += kReplacement;
            } else if (c == '\xEF' && i + 2 < text.size() && text[i + 1] == '\xBF' &&
                       (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
                // U+FFFE and U+FFFF are not XML characters.
                out += kReplacement;
                i += 2;
            } else {
                out += c;
            }
        }
    }
    return out;
}

} // namespace zorcore::xml::utils

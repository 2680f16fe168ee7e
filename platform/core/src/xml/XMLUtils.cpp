#include <zorcore/xml/XMLUtils.h>

#include <zorcore/UString.h>

namespace zorcore::xml::utils {

void AppendEscaped(std::string& out, std::string_view text, EscapeFor where)
{
    const bool attribute = where == EscapeFor::kAttributeValue;
    std::size_t plain = 0; // start of the run not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '\r': entity = "&#13;"; break;
        case '\'': entity = attribute ? "&apos;" : nullptr; break;
        case '"': entity = attribute ? "&quot;" : nullptr; break;
        case '\t': entity = attribute ? "&#9;" : nullptr; break;
        case '\n': entity = attribute ? "&#10;" : nullptr; break;
        default: break;
        }
        if (!entity)
            continue;
        out.append(text, plain, i - plain);
        out += entity;
        plain = i + 1;
    }
    out.append(text, plain);
}

std::string EncodeReservedCharacters(std::string_view utf8)
{
    static constexpr const char* kReplacement = "\xEF\xBF\xBD";
    const std::string text = SanitizeUTF8(utf8);
    // First make every character one XML can carry, then escape.
    std::string clean;
    clean.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            clean += kReplacement;
        } else if (c == '\xEF' && i + 2 < text.size() && text[i + 1] == '\xBF' &&
                   (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
            // U+FFFE and U+FFFF are not XML characters.
            clean += kReplacement;
            i += 2;
        } else {
            clean += c;
        }
    }
    std::string out;
    out.reserve(clean.size() + clean.size() / 8);
    AppendEscaped(out, clean, EscapeFor::kAttributeValue);
    return out;
}

} // namespace zorcore::xml::utils

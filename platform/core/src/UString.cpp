#include <zorcore/UString.h>

#include <utf8.h>

#include <algorithm>
#include <iterator>

namespace zorcore {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

std::string SanitizeUTF8(std::string_view text)
{
    if (IsAscii(text) || utf8::is_valid(text.begin(), text.end()))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(out), kReplacement);
    return out;
}

std::string UTF16to8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    // utfcpp throws on lone surrogates, so pair them here and let it encode code points.
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            } else {
                cp = kReplacement;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        utf8::append(cp, std::back_inserter(out));
    }
    return out;
}

UString UTF8to16(std::string_view text)
{
    UString out;
    if (IsAscii(text)) {
        out.assign(text.begin(), text.end());
        return out;
    }
    out.reserve(text.size());
    if (utf8::is_valid(text.begin(), text.end())) {
        utf8::utf8to16(text.begin(), text.end(), std::back_inserter(out));
    } else {
        const std::string clean = SanitizeUTF8(text);
        utf8::utf8to16(clean.begin(), clean.end(), std::back_inserter(out));
    }
    return out;
}

UString AsciiToUTF16(std::string_view ascii)
{
    UString out;
    out.reserve(ascii.size());
    for (char c : ascii) {
        const auto byte = static_cast<unsigned char>(c);
        out.push_back(byte < 0x80 ? static_cast<char16_t>(byte) : static_cast<char16_t>(kReplacement));
    }
    return out;
}

} // namespace zorcore

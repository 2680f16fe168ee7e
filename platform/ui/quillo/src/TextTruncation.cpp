#include <quillo/TextTruncation.h>

#include <quillo/Font.h>

#include "FontFace.h"
#include "FontSystem.h"

#include <cmath>
#include <vector>

namespace Quillo {

namespace {

constexpr char16_t kEllipsis = u'\u2026';

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Offsets (UTF-16 units, from 0 to the size) where the text may be cut without splitting a
// character: grapheme cluster boundaries as Pango finds them.
std::vector<std::size_t> CutPositions(const zorcore::UString& text)
{
    std::vector<std::size_t> starts; // each code point's offset, then the end
    for (std::size_t i = 0; i < text.size();) {
        starts.push_back(i);
        i += (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ? 2 : 1;
    }
    starts.push_back(text.size());

    const std::string utf8 = FontFace::ToLayoutText(text);
    const auto characters = static_cast<int>(starts.size() - 1);
    if (g_utf8_strlen(utf8.data(), static_cast<gssize>(utf8.size())) != characters) {
        return starts; // cannot happen with our own conversion; code points are still safe cuts
    }
    std::vector<PangoLogAttr> attributes(starts.size());
    pango_get_log_attrs(utf8.data(), static_cast<int>(utf8.size()), -1, pango_language_get_default(),
                        attributes.data(), static_cast<int>(attributes.size()));
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (i == 0 || i + 1 == starts.size() || attributes[i].is_cursor_position) {
            positions.push_back(starts[i]);
        }
    }
    return positions;
}

zorcore::UString TrimEnd(zorcore::UString text)
{
    while (!text.empty() && IsBlank(text.back())) {
        text.pop_back();
    }
    return text;
}

zorcore::UString TrimStart(zorcore::UString text)
{
    std::size_t blanks = 0;
    while (blanks < text.size() && IsBlank(text[blanks])) {
        ++blanks;
    }
    return text.erase(0, blanks);
}

// The largest n in [low, high] for which fits(n) holds, fits(low) being known true. Widths grow
// with the kept text, so a binary search finds it; whatever it returns does fit.
template <typename Fits>
std::size_t LargestFitting(std::size_t low, std::size_t high, Fits fits)
{
    while (low < high) {
        const std::size_t middle = low + (high - low + 1) / 2;
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

} // namespace

zorcore::UString TruncateString(const Font& font, const zorcore::UString& text, TextTruncation mode, float width)
{
    if (mode == kTextTruncation_None || !font.IsValid() || text.empty()) {
        return text;
    }
    if (!(width > 0.0f)) { // also NaN
        width = 0.0f;
    }

    FontFace& face = *font.Face();
    std::lock_guard lock(FontSystem::Instance().Mutex());
    if (face.WidthLocked(text) <= width) {
        return text;
    }
    if (const zorcore::UString* known = face.FindCutLocked(text, mode, width)) {
        return *known;
    }
    const zorcore::UString ellipsis(1, kEllipsis);
    if (face.WidthLocked(ellipsis) > width) {
        face.StoreCutLocked(text, mode, width, {});
        return {};
    }

    const std::vector<std::size_t> positions = CutPositions(text);
    const std::size_t clusters = positions.size() - 1;

    // Each mode keeps `kept` clusters (0 .. clusters - 1) around the ellipsis.
    auto candidate = [&](std::size_t kept) -> zorcore::UString {
        switch (mode) {
        case kTextTruncation_Start:
            return ellipsis + TrimStart(text.substr(positions[clusters - kept]));
        case kTextTruncation_Middle: {
            const std::size_t left = (kept + 1) / 2;
            const std::size_t right = kept / 2;
            return TrimEnd(text.substr(0, positions[left])) + ellipsis +
                   TrimStart(text.substr(positions[clusters - right]));
        }
        case kTextTruncation_End:
        default:
            return TrimEnd(text.substr(0, positions[kept])) + ellipsis;
        }
    };
    const std::size_t kept = LargestFitting(0, clusters - 1, [&](std::size_t n) {
        return face.MeasureLocked(candidate(n)) <= width;
    });
    zorcore::UString cut = candidate(kept);
    face.StoreCutLocked(text, mode, width, cut);
    return cut;
}

zorcore::UString TruncateString(const Font& font, const zorcore::UString& text, std::int32_t mode, float width)
{
    return TruncateString(font, text, static_cast<TextTruncation>(mode), width);
}

} // namespace Quillo

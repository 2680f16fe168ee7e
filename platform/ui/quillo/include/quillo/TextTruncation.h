#pragma once

#include <quillo/Export.h>

#include <zorcore/UString.h>

#include <cstdint>

namespace Quillo {

class Font;

// Where a text that is too wide loses characters; the cut is marked with an ellipsis (U+2026).
enum TextTruncation : std::int32_t {
    kTextTruncation_None = 0,   // never cut (the clip hides what overflows)
    kTextTruncation_Start = 1,  // "…end of text"
    kTextTruncation_End = 2,    // "Start of t…"
    kTextTruncation_Middle = 3, // "Star…text"
};

// The text unchanged when it fits in width (or for mode 0); otherwise the longest cut of the
// requested kind, with the ellipsis, that fits. When not even the ellipsis fits, the result is
// empty. An unknown mode cuts at the end. Never splits a character (surrogate pair or cluster).
QUILLO_API zorcore::UString TruncateString(const Font& font, const zorcore::UString& text, TextTruncation mode,
                                           float width);
// The mode as a plain number: 0 none, 1 start, 2 end, 3 middle.
QUILLO_API zorcore::UString TruncateString(const Font& font, const zorcore::UString& text, std::int32_t mode,
                                           float width);

} // namespace Quillo

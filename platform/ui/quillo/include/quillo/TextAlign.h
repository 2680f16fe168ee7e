#pragma once

#include <cstdint>

namespace Quillo {

// Which point of the text the origin given to Context::DrawText stands for.
enum TextHorizontalAlign : std::int32_t {
    kTextAlign_Left = 0,   // origin.x is the left edge
    kTextAlign_Center = 1, // origin.x is the middle
    kTextAlign_Right = 2,  // origin.x is the right edge
};

enum TextVerticalAlign : std::int32_t {
    kTextAlign_Baseline = 0, // origin.y is the baseline
    kTextAlign_Top = 1,      // origin.y is the top of the line (baseline - ascent)
    kTextAlign_Middle = 2,   // origin.y is halfway between ascent and descent
    kTextAlign_Bottom = 3,   // origin.y is the bottom of the line (baseline + descent)
};

// Extra options of Context::DrawText, or-ed together.
enum TextDrawOption : std::uint32_t {
    kTextDraw_Plain = 0,
    kTextDraw_Underline = 1,
};

} // namespace Quillo

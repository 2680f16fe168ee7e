#pragma once

namespace Quillo {

// Vertical measures of a font in pixels, for placing baselines. height is the line spacing
// (ascent + descent + leading).
struct FontMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float height = 0.0f;
};

} // namespace Quillo

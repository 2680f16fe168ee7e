#pragma once

#include <quillo/Color.h>
#include <quillo/FloatPoint.h>
#include <quillo/FloatRect.h>

#include <zorcore/UString.h>

namespace Quillo {

// One DrawText call as a Context records it (Context::SetTextLog), in device (surface) pixels,
// so tests can check what was drawn where without reading pixels.
struct DrawnText {
    zorcore::UString text;
    FloatPoint baselineOrigin; // left end of the baseline after alignment
    float width = 0.0f;        // advance width of the text
    FloatRect clip;            // the clip in force (the whole surface when none)
    Color color;
    zorcore::UString fontName;
    zorcore::UString fontStyle;
    float fontSize = 0.0f;
};

} // namespace Quillo

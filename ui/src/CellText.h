#pragma once

#include <quillo/FloatRect.h>
#include <quillo/TextTruncation.h>
#include <zorcore/UString.h>

namespace Quillo {
class Context;
}

#include <cstdint>

namespace zorcontrolsurfacehost::detail {

// The cell font and inset, also for measuring what a column needs.
inline constexpr float kCellFontSize = 11.0f;
inline constexpr float kCellTextInset = 6.0f;
inline constexpr std::int32_t kCellFontNumber = 0;

// How the panels' list cells show their text: one line in the toolkit's cell font, inset from
// the left, on a baseline near the bottom, clipped to the cell and cut to its width. Disabled
// lists draw in the disabled text colour. An empty text draws nothing.
void DrawCellText(Quillo::Context& context, const Quillo::FloatRect& cellRect, const zorcore::UString& text,
                  bool disabled, Quillo::TextTruncation truncation);

} // namespace zorcontrolsurfacehost::detail

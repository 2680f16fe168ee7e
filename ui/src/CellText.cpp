/*
 * Draws one line of text into a list cell for the panels, taking font and colour from the supplier
 * of the context it draws on and cutting the text to the room right of the inset.
 */
#include "CellText.h"

#include <quillo/ColorID.h>
#include <quillo/Context.h>
#include <quillo/SupplierInterface.h>

namespace zorcontrolsurfacehost::detail {

namespace {

constexpr float kCellBaselineFromBottom = 4.0f;

} // namespace

void DrawCellText(Quillo::Context& context, const Quillo::FloatRect& cellRect, const zorcore::UString& text,
                  bool disabled, Quillo::TextTruncation truncation)
{
    if (text.empty())
        return;
    Quillo::StateSaver saved(context);
    Quillo::UI_ClipToRect(context, cellRect);
    const Quillo::SupplierInterface& supplier = context.GetSupplier();
    const Quillo::Font font = supplier.CreateFont(supplier.GetFontName(kCellFontNumber), zorcore::UString(),
                                                  kCellFontSize);
    const Quillo::Brush brush =
        supplier.CreateSolidBrush(supplier.GetColor(disabled ? Quillo::kColor_DisabledText : Quillo::kColor_Text));
    // The inset is taken off once, on the left: a cell 150 wide leaves 144 for the text.
    const zorcore::UString shown = supplier.TruncateString(font, text, truncation, cellRect.width - kCellTextInset);
    // The baseline is counted up from the bottom edge, so a cell at top 100 with height 20 draws
    // at 116.
    context.DrawText(shown, brush, font,
                     Quillo::FloatPoint{cellRect.left + kCellTextInset,
                                        cellRect.top + cellRect.height - kCellBaselineFromBottom});
}

} // namespace zorcontrolsurfacehost::detail

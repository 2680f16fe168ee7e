#pragma once

#include <cstdint>

namespace Quillo {

// The numbered colours of the plain theme (SupplierInterface::GetColor). An unknown number
// gives the normal text colour.
enum ColorID : std::int32_t {
    kColor_WindowBackground = 280,   // dialog and window face
    kColor_ControlBackground = 281,  // lists, text fields
    kColor_Text = 282,               // normal text
    kColor_DisabledText = 283,       // text of disabled controls
    kColor_SelectionBackground = 284,
    kColor_SelectedText = 285,
    kColor_InactiveSelectionBackground = 286, // selection of a list without keyboard focus
    kColor_HeaderBackground = 287,   // tree header row
    kColor_Border = 288,             // control frames, header separators
    kColor_DragFeedback = 289,       // drop target highlight
    kColor_ButtonFace = 290,
    kColor_ButtonFacePressed = 291,
    kColor_AlternateRowBackground = 292,
    kColor_FocusRing = 293,
    kColor_GridLine = 294,
    kColor_PlaceholderText = 295,    // hint text of an empty search box
    kColor_CheckMark = 296,
    kColor_Error = 297,              // frame of a field whose value was refused
    kColor_TooltipBackground = 298,
};

} // namespace Quillo

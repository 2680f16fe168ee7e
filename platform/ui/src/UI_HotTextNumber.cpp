#include <zorui/UI_HotTextNumber.h>

#include <quillo/Theme.h>

#include <zorcore/UString.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zorui {

UI_HotTextNumber::UI_HotTextNumber()
{
    UI_SetFocusable(true);
}
UI_HotTextNumber::~UI_HotTextNumber() = default;

void UI_HotTextNumber::SetRange(double minimum, double maximum)
{
    fMinimum = std::min(minimum, maximum);
    fMaximum = std::max(minimum, maximum);
    SetValue(fValue);
}

void UI_HotTextNumber::SetValue(double value)
{
    if (std::isnan(value))
        value = fMinimum;
    fValue = std::clamp(value, fMinimum, fMaximum);
    UI_Invalidate();
}

zorcore::UString UI_HotTextNumber::GetDisplayText() const
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(std::min<std::uint32_t>(fDecimals, 10)), fValue);
    return zorcore::UTF8to16(buffer);
}

bool UI_HotTextNumber::Change(double value)
{
    const double before = fValue;
    SetValue(value);
    return fValue != before;
}

bool UI_HotTextNumber::UI_DoMouseDown(const MouseEvent&, Quillo::FloatPoint local)
{
    fDragStartX = local.x;
    fDragStartValue = fValue;
    fDragChanged = false;
    return true;
}

void UI_HotTextNumber::UI_DoMouseMoved(const MouseEvent&, Quillo::FloatPoint local)
{
    const double steps = std::trunc((local.x - fDragStartX) / 4.0f);
    if (Change(fDragStartValue + steps * fStep)) {
        fDragChanged = true;
        SendInteractive(kUI_InteractiveChange_Edit);
    }
}

void UI_HotTextNumber::UI_DoMouseUp(const MouseEvent&, Quillo::FloatPoint)
{
    if (fDragChanged)
        SendChanged();
    fDragChanged = false;
}

bool UI_HotTextNumber::UI_DoKeyPress(const KeyboardEvent& event)
{
    if (!event.IsKeyDown())
        return false;
    double delta = 0.0;
    if (event.GetCode() == kKeyboardCode_UpArrow || event.GetCode() == kKeyboardCode_RightArrow)
        delta = fStep;
    else if (event.GetCode() == kKeyboardCode_DownArrow || event.GetCode() == kKeyboardCode_LeftArrow)
        delta = -fStep;
    else
        return false;
    if (Change(fValue + delta))
        SendChanged();
    return true;
}

void UI_HotTextNumber::UI_DrawSelf(Quillo::Context& context)
{
    Quillo::ControlState state;
    state.disabled = UI_IsDisabled();
    state.focused = UI_HasFocus();
    Quillo::Theme::DrawTextField(context, UI_GetBounds(), GetDisplayText(), state);
}

} // namespace zorui

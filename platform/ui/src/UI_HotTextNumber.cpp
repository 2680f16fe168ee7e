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
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    SetValue(value_);
}

void UI_HotTextNumber::SetValue(double value)
{
    if (std::isnan(value))
        value = minimum_;
    value_ = std::clamp(value, minimum_, maximum_);
    UI_Invalidate();
}

zorcore::UString UI_HotTextNumber::GetDisplayText() const
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(std::min<std::uint32_t>(decimals_, 10)), value_);
    return zorcore::UTF8to16(buffer);
}

bool UI_HotTextNumber::Change(double value)
{
    const double before = value_;
    SetValue(value);
    return value_ != before;
}

bool UI_HotTextNumber::UI_DoMouseDown(const MouseEvent&, Quillo::FloatPoint local)
{
    dragStartX_ = local.x;
    dragStartValue_ = value_;
    dragChanged_ = false;
    return true;
}

void UI_HotTextNumber::UI_DoMouseMoved(const MouseEvent&, Quillo::FloatPoint local)
{
    const double steps = std::trunc((local.x - dragStartX_) / 4.0f);
    if (Change(dragStartValue_ + steps * step_)) {
        dragChanged_ = true;
        SendInteractive(kUI_InteractiveChange_Edit);
    }
}

void UI_HotTextNumber::UI_DoMouseUp(const MouseEvent&, Quillo::FloatPoint)
{
    if (dragChanged_)
        SendChanged();
    dragChanged_ = false;
}

bool UI_HotTextNumber::UI_DoKeyPress(const KeyboardEvent& event)
{
    if (!event.IsKeyDown())
        return false;
    double delta = 0.0;
    if (event.GetCode() == kKeyboardCode_UpArrow || event.GetCode() == kKeyboardCode_RightArrow)
        delta = step_;
    else if (event.GetCode() == kKeyboardCode_DownArrow || event.GetCode() == kKeyboardCode_LeftArrow)
        delta = -step_;
    else
        return false;
    if (Change(value_ + delta))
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

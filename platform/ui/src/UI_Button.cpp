/*
 * A push button that fires on a release inside its bounds, on Space or Return, or through Press.
 * The mouse handlers rely on the window's capture to bring moves and the release from outside the
 * button. All ways of firing end in SendChanged, which tells the button's own subscribers and then
 * those of UI_Control.
 */
#include <zorui/UI_Button.h>

#include <quillo/Theme.h>

#include "KeepAlive.h"

namespace zorui {

UI_Button::UI_Button(const zorcore::UString& text) : text_(UI_TakeMnemonic(text))
{
    UI_SetFocusable(true);
}
UI_Button::~UI_Button() = default;

void UI_Button::NotifyWhenChanged(const ButtonFunction& function)
{
    if (UI_CallbackIsSet(function))
        buttonFunctions_.push_back(function);
}

void UI_Button::SetText(const zorcore::UString& text)
{
    text_ = UI_TakeMnemonic(text);
    UI_Invalidate();
}

// Does nothing while the button is hidden or disabled, so a call from code cannot do more than a
// click could.
void UI_Button::Press()
{
    if (UI_IsShown() && !UI_IsDisabled())
        SendChanged();
}

void UI_Button::SendChanged()
{
    KeepAlive keep(this);
    const UI_ButtonChangedMessage message(this);
    // Works on a copy, because a handler may subscribe another one and so move the vector's
    // storage during the loop.
    const auto own = buttonFunctions_;
    for (const auto& f : own)
        if (UI_CallbackIsSet(f))
            (*f)(&message);
    CallChanged(message);
}

bool UI_Button::UI_DoMouseDown(const MouseEvent&, Quillo::FloatPoint)
{
    // tracking_ lasts for the whole drag, while pressed_ follows whether the pointer is inside at
    // the moment.
    tracking_ = true;
    pressed_ = true;
    UI_Invalidate();
    return true;
}

void UI_Button::UI_DoMouseMoved(const MouseEvent&, Quillo::FloatPoint local)
{
    if (!tracking_)
        return;
    const bool inside = UI_GetBounds().Contains(local);
    if (inside != pressed_) {
        pressed_ = inside;
        UI_Invalidate();
    }
}

void UI_Button::UI_DoMouseUp(const MouseEvent&, Quillo::FloatPoint local)
{
    const bool fire = tracking_ && UI_GetBounds().Contains(local);
    // Reset before SendChanged, so the button is not left looking pressed while a handler runs,
    // for instance one with a modal dialog.
    tracking_ = false;
    pressed_ = false;
    UI_Invalidate();
    if (fire && !UI_IsDisabled())
        SendChanged();
}

bool UI_Button::UI_DoKeyPress(const KeyboardEvent& event)
{
    // Space, and Return on a button that has the focus (it need not be the default one).
    if (event.IsKeyDown() && (event.GetCode() == kKeyboardCode_Space || event.GetCode() == kKeyboardCode_Enter)) {
        Press();
        // The key counts as used even if Press declined to fire.
        return true;
    }
    return false;
}

void UI_Button::UI_DrawSelf(Quillo::Context& context)
{
    Quillo::ControlState state;
    state.disabled = UI_IsDisabled();
    state.pressed = pressed_;
    state.focused = UI_HasFocus();
    state.isDefault = default_;
    state.mnemonic = UI_GetMnemonicIndex();
    Quillo::Theme::DrawButton(context, UI_GetBounds(), text_, state);
}

} // namespace zorui

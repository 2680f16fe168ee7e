#include <zorui/UI_Button.h>

#include <quillo/Theme.h>

#include "KeepAlive.h"

namespace zorui {

UI_Button::UI_Button(const zorcore::UString& text) : fText(UI_TakeMnemonic(text))
{
    UI_SetFocusable(true);
}
UI_Button::~UI_Button() = default;

void UI_Button::NotifyWhenChanged(const ButtonFunction& function)
{
    if (UI_CallbackIsSet(function))
        fButtonFunctions.push_back(function);
}

void UI_Button::SetText(const zorcore::UString& text)
{
    fText = UI_TakeMnemonic(text);
    UI_Invalidate();
}

void UI_Button::Press()
{
    if (UI_IsShown() && !UI_IsDisabled())
        SendChanged();
}

void UI_Button::SendChanged()
{
    KeepAlive keep(this);
    const UI_ButtonChangedMessage message(this);
    const auto own = fButtonFunctions;
    for (const auto& f : own)
        if (UI_CallbackIsSet(f))
            (*f)(&message);
    CallChanged(message);
}

bool UI_Button::UI_DoMouseDown(const MouseEvent&, Quillo::FloatPoint)
{
    fTracking = true;
    fPressed = true;
    UI_Invalidate();
    return true;
}

void UI_Button::UI_DoMouseMoved(const MouseEvent&, Quillo::FloatPoint local)
{
    if (!fTracking)
        return;
    const bool inside = UI_GetBounds().Contains(local);
    if (inside != fPressed) {
        fPressed = inside;
        UI_Invalidate();
    }
}

void UI_Button::UI_DoMouseUp(const MouseEvent&, Quillo::FloatPoint local)
{
    const bool fire = fTracking && UI_GetBounds().Contains(local);
    fTracking = false;
    fPressed = false;
    UI_Invalidate();
    if (fire && !UI_IsDisabled())
        SendChanged();
}

bool UI_Button::UI_DoKeyPress(const KeyboardEvent& event)
{
    // Space, and Return on a button that has the focus (it need not be the default one).
    if (event.IsKeyDown() && (event.GetCode() == kKeyboardCode_Space || event.GetCode() == kKeyboardCode_Enter)) {
        Press();
        return true;
    }
    return false;
}

void UI_Button::UI_DrawSelf(Quillo::Context& context)
{
    Quillo::ControlState state;
    state.disabled = UI_IsDisabled();
    state.pressed = fPressed;
    state.focused = UI_HasFocus();
    state.isDefault = fDefault;
    state.mnemonic = UI_GetMnemonicIndex();
    Quillo::Theme::DrawButton(context, UI_GetBounds(), fText, state);
}

} // namespace zorui

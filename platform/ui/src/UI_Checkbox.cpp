/*
 * A check box that toggles on a mouse release inside it, on Space or on its mnemonic. These paths
 * set the value first and then call SendChanged, so subscribers read the new state.
 */
#include <zorui/UI_Checkbox.h>

#include <quillo/Theme.h>

namespace zorui {

UI_Checkbox::UI_Checkbox(const zorcore::UString& text) : text_(UI_TakeMnemonic(text))
{
    UI_SetFocusable(true);
}

void UI_Checkbox::SetText(const zorcore::UString& text)
{
    text_ = UI_TakeMnemonic(text);
    UI_Invalidate();
}

bool UI_Checkbox::UI_DoMnemonic()
{
    if (UI_IsDisabled())
        return false;
    UI_SetFocus();
    SetValue(!checked_);
    SendChanged();
    return true;
}
UI_Checkbox::~UI_Checkbox() = default;

// Does not notify subscribers; only the user's actions do that.
void UI_Checkbox::SetValue(bool checked)
{
    checked_ = checked;
    UI_Invalidate();
}

bool UI_Checkbox::UI_DoMouseDown(const MouseEvent&, Quillo::FloatPoint)
{
    // Taking the press makes the window capture the mouse for this node, so the release arrives
    // here.
    return true;
}

void UI_Checkbox::UI_DoMouseUp(const MouseEvent&, Quillo::FloatPoint local)
{
    if (!UI_GetBounds().Contains(local) || UI_IsDisabled())
        return;
    SetValue(!checked_);
    SendChanged();
}

bool UI_Checkbox::UI_DoKeyPress(const KeyboardEvent& event)
{
    // Return is not taken, which leaves it to the dialog's Enter handling.
    if (!event.IsKeyDown() || event.GetCode() != kKeyboardCode_Space)
        return false;
    SetValue(!checked_);
    SendChanged();
    return true;
}

void UI_Checkbox::UI_DrawSelf(Quillo::Context& context)
{
    Quillo::ControlState state;
    state.disabled = UI_IsDisabled();
    state.focused = UI_HasFocus();
    state.mnemonic = UI_GetMnemonicIndex();
    Quillo::Theme::DrawCheckbox(context, UI_GetBounds(), text_, checked_, state);
}

} // namespace zorui

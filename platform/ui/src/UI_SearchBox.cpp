#include <zorui/UI_SearchBox.h>

#include <quillo/Theme.h>

namespace zorui {

UI_SearchBox::UI_SearchBox(bool showsSearchMenu, bool changedOnEveryEdit)
    : fShowsMenu(showsSearchMenu), fChangedOnEveryEdit(changedOnEveryEdit)
{
    UI_SetFocusable(true);
}

UI_SearchBox::~UI_SearchBox() = default;

void UI_SearchBox::SetValue(const zorcore::UString& text)
{
    fText = text;
    fDirty = false;
    UI_Invalidate();
}

void UI_SearchBox::Edited()
{
    fDirty = true;
    UI_Invalidate();
    SendInteractive(kUI_InteractiveChange_Edit);
    if (fChangedOnEveryEdit)
        Commit();
}

void UI_SearchBox::Clear()
{
    fText.clear();
    fDirty = true;
    UI_Invalidate();
    SendInteractive(kUI_InteractiveChange_Clear);
    Commit();
}

void UI_SearchBox::Commit()
{
    fDirty = false;
    SendChanged();
}

bool UI_SearchBox::UI_DoMouseDown(const MouseEvent&, Quillo::FloatPoint local)
{
    const Quillo::FloatRect b = UI_GetBounds();
    if (!fText.empty() && local.x >= b.Right() - kClearButtonWidth)
        Clear();
    return true;
}

bool UI_SearchBox::UI_DoKeyPress(const KeyboardEvent& event)
{
    if (!event.IsKeyDown())
        return false;
    switch (event.GetCode()) {
    case kKeyboardCode_Character:
    case kKeyboardCode_Space: {
        const char16_t c = event.GetCode() == kKeyboardCode_Space ? u' ' : event.GetCharacter();
        if (c < 0x20 || (event.GetModifiers() & (kModifier_Command | kModifier_Option)))
            return false;
        fText.push_back(c);
        Edited();
        return true;
    }
    case kKeyboardCode_Backspace:
        if (!fText.empty()) {
            // A surrogate pair goes as one character.
            fText.pop_back();
            if (!fText.empty() && fText.back() >= 0xD800 && fText.back() <= 0xDBFF)
                fText.pop_back();
            Edited();
        }
        return true;
    case kKeyboardCode_Delete:
    case kKeyboardCode_LeftArrow:
    case kKeyboardCode_RightArrow:
    case kKeyboardCode_Home:
    case kKeyboardCode_End:
        // The caret stays at the end: nothing to delete after it, nowhere to go.
        return true;
    case kKeyboardCode_Escape:
        if (fText.empty())
            return false; // the dialog's Escape
        Clear();
        return true;
    case kKeyboardCode_Enter:
        if (fText.empty() && !fDirty)
            return false; // nothing to search for: the dialog's default button
        Commit();
        SendInteractive(kUI_InteractiveChange_EndEdit);
        return true;
    default:
        return false;
    }
}

void UI_SearchBox::UI_FocusChanged(bool hasFocus)
{
    UI_Node::UI_FocusChanged(hasFocus);
    if (hasFocus) {
        SendInteractive(kUI_InteractiveChange_BeginEdit);
        return;
    }
    if (fDirty)
        Commit();
    SendInteractive(kUI_InteractiveChange_EndEdit);
}

void UI_SearchBox::UI_DrawSelf(Quillo::Context& context)
{
    Quillo::ControlState state;
    state.disabled = UI_IsDisabled();
    state.focused = UI_HasFocus();
    Quillo::Theme::DrawSearchBox(context, UI_GetBounds(), fText, fPlaceholder, state);
}

} // namespace zorui

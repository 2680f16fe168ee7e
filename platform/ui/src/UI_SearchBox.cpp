#include <zorui/UI_SearchBox.h>

#include <quillo/Theme.h>

namespace zorui {

UI_SearchBox::UI_SearchBox(bool showsSearchMenu, bool changedOnEveryEdit)
    : showsMenu_(showsSearchMenu), changedOnEveryEdit_(changedOnEveryEdit)
{
    UI_SetFocusable(true);
}

UI_SearchBox::~UI_SearchBox() = default;

void UI_SearchBox::SetValue(const zorcore::UString& text)
{
    text_ = text;
    dirty_ = false;
    UI_Invalidate();
}

void UI_SearchBox::Edited()
{
    dirty_ = true;
    UI_Invalidate();
    SendInteractive(kUI_InteractiveChange_Edit);
    if (changedOnEveryEdit_)
        Commit();
}

void UI_SearchBox::Clear()
{
    text_.clear();
    dirty_ = true;
    UI_Invalidate();
    SendInteractive(kUI_InteractiveChange_Clear);
    Commit();
}

void UI_SearchBox::Commit()
{
    dirty_ = false;
    SendChanged();
}

bool UI_SearchBox::UI_DoMouseDown(const MouseEvent&, Quillo::FloatPoint local)
{
    const Quillo::FloatRect b = UI_GetBounds();
    if (!text_.empty() && local.x >= b.Right() - kClearButtonWidth)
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
        text_.push_back(c);
        Edited();
        return true;
    }
    case kKeyboardCode_Backspace:
        if (!text_.empty()) {
            // A surrogate pair goes as one character.
            text_.pop_back();
            if (!text_.empty() && text_.back() >= 0xD800 && text_.back() <= 0xDBFF)
                text_.pop_back();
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
        if (text_.empty())
            return false; // the dialog's Escape
        Clear();
        return true;
    case kKeyboardCode_Enter:
        if (text_.empty() && !dirty_)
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
    SendEditFocus(hasFocus, dirty_);
}

void UI_SearchBox::UI_DrawSelf(Quillo::Context& context)
{
    Quillo::ControlState state;
    state.disabled = UI_IsDisabled();
    state.focused = UI_HasFocus();
    Quillo::Theme::DrawSearchBox(context, UI_GetBounds(), text_, placeholder_, state);
}

} // namespace zorui

#include <zorui/UI_TextField.h>

#include <zorui/Clipboard.h>


#include <quillo/Font.h>
#include <quillo/SupplierInterface.h>
#include <quillo/Theme.h>

#include <algorithm>
#include <cmath>

namespace zorui {

namespace {

bool IsLead(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsTrail(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool IsWordCharacter(char16_t c)
{
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    return c != 0x00A0; // letters of other scripts; a no-break space separates
}

std::size_t NextIndex(const zorcore::UString& text, std::size_t i)
{
    if (i >= text.size())
        return text.size();
    ++i;
    if (i < text.size() && IsTrail(text[i]) && IsLead(text[i - 1]))
        ++i;
    return i;
}

std::size_t PreviousIndex(const zorcore::UString& text, std::size_t i)
{
    if (i == 0)
        return 0;
    --i;
    if (i > 0 && IsTrail(text[i]) && IsLead(text[i - 1]))
        --i;
    return i;
}

std::size_t WordStart(const zorcore::UString& text, std::size_t i)
{
    while (i > 0 && !IsWordCharacter(text[i - 1]))
        --i;
    while (i > 0 && IsWordCharacter(text[i - 1]))
        --i;
    return i;
}

std::size_t WordEnd(const zorcore::UString& text, std::size_t i)
{
    while (i < text.size() && !IsWordCharacter(text[i]))
        ++i;
    while (i < text.size() && IsWordCharacter(text[i]))
        ++i;
    return i;
}

// Line breaks and tabs in pasted text become spaces: the field holds one line.
zorcore::UString OneLine(const zorcore::UString& text)
{
    zorcore::UString out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\t')
            out.push_back(u' ');
        else if (c >= 0x20 && c != 0x7F)
            out.push_back(c);
    }
    while (!out.empty() && out.back() == u' ')
        out.pop_back();
    return out;
}

} // namespace

UI_TextField::UI_TextField()
{
    UI_SetFocusable(true);
}

UI_TextField::~UI_TextField() = default;

void UI_TextField::SetValue(const zorcore::UString& text)
{
    text_ = text;
    caret_ = anchor_ = text_.size();
    scroll_ = 0.0f;
    dirty_ = false;
    canUndo_ = false;
    KeepCaretVisible();
    UI_Invalidate();
}

zorcore::UString UI_TextField::GetSelectedText() const
{
    return text_.substr(GetSelectionStart(), GetSelectionEnd() - GetSelectionStart());
}

void UI_TextField::SetSelection(std::size_t anchor, std::size_t caret)
{
    const auto fix = [this](std::size_t i) {
        i = std::min(i, text_.size());
        if (i > 0 && i < text_.size() && IsTrail(text_[i]) && IsLead(text_[i - 1]))
            --i;
        return i;
    };
    anchor_ = fix(anchor);
    caret_ = fix(caret);
    KeepCaretVisible();
    UI_Invalidate();
}

void UI_TextField::SetMarked(bool marked)
{
    if (marked_ == marked)
        return;
    marked_ = marked;
    UI_Invalidate();
}

void UI_TextField::Refuse()
{
    SetMarked(true);
    UI_SetFocus();
    SelectAll();
}

float UI_TextField::OffsetOf(std::size_t index) const
{
    const Quillo::SupplierInterface* supplier = UI_GetDrawSupplier();
    if (!supplier || index == 0)
        return 0.0f;
    const Quillo::Font font = supplier->CreateFont(supplier->GetFontName(0), u"", Quillo::Theme::kFontSize);
    return font.GetStringWidth(text_.substr(0, std::min(index, text_.size())));
}

std::size_t UI_TextField::IndexAt(float x) const
{
    const float target = x - Quillo::Theme::kTextInset + scroll_;
    std::size_t best = 0;
    float previous = 0.0f;
    for (std::size_t i = 0; i < text_.size();) {
        const std::size_t next = NextIndex(text_, i);
        const float offset = OffsetOf(next);
        // Past the middle of the character: the caret goes after it.
        if (target < (previous + offset) / 2.0f)
            return i;
        best = next;
        previous = offset;
        i = next;
    }
    return best;
}

void UI_TextField::KeepCaretVisible()
{
    const float visible = std::max(1.0f, UI_GetBounds().width - 2.0f * Quillo::Theme::kTextInset);
    const float caret = OffsetOf(caret_);
    if (caret - scroll_ > visible)
        scroll_ = caret - visible;
    if (caret < scroll_)
        scroll_ = caret;
    // No empty space at the right while text is scrolled away at the left.
    const float whole = OffsetOf(text_.size());
    scroll_ = std::max(0.0f, std::min(scroll_, whole - visible));
}

void UI_TextField::OfferPrimary() const
{
    if (GetSelectionStart() != GetSelectionEnd())
        Clipboard::SetText(kClipboard_Primary, GetSelectedText());
}

void UI_TextField::Replace(const zorcore::UString& with)
{
    const std::size_t from = GetSelectionStart();
    const std::size_t to = GetSelectionEnd();
    if (from == to && with.empty())
        return;
    undoText_ = text_;
    undoCaret_ = caret_;
    undoAnchor_ = anchor_;
    canUndo_ = true;
    text_.replace(from, to - from, with);
    caret_ = anchor_ = from + with.size();
    Edited();
}

void UI_TextField::Paste(const zorcore::UString& text)
{
    const zorcore::UString line = OneLine(text);
    if (!line.empty())
        Replace(line);
}

void UI_TextField::Edited()
{
    dirty_ = true;
    SetMarked(false);
    KeepCaretVisible();
    UI_Invalidate();
    SendInteractive(kUI_InteractiveChange_Edit);
}

void UI_TextField::Commit()
{
    dirty_ = false;
    SendChanged();
}

void UI_TextField::RequestPaste(ClipboardKind kind, std::size_t at)
{
    const auto paste = [at](UI_TextField& field, const zorcore::UString& text) {
        if (field.UI_IsDisabled())
            return;
        if (at != kNoIndex)
            field.SetSelection(at, at);
        field.Paste(text);
    };
    // The answer may come later, from another application: the field is held until then.
    if (ReferenceCount() == 0) {
        Clipboard::RequestText(kind, [this, paste](const zorcore::UString& text) { paste(*this, text); });
        return;
    }
    zorcore::RefPtr<UI_TextField> self(this);
    Clipboard::RequestText(kind, [self, paste](const zorcore::UString& text) { paste(*self, text); });
}

bool UI_TextField::UI_DoMouseDown(const MouseEvent& event, Quillo::FloatPoint local)
{
    const std::size_t at = IndexAt(local.x);
    if (event.GetClickCount() >= 2) {
        // The word under the pointer (or the run of separators there).
        std::size_t from = at;
        std::size_t to = at;
        const bool word = at < text_.size() ? IsWordCharacter(text_[at]) : (at > 0 && IsWordCharacter(text_[at - 1]));
        while (from > 0 && IsWordCharacter(text_[from - 1]) == word)
            --from;
        while (to < text_.size() && IsWordCharacter(text_[to]) == word)
            ++to;
        SetSelection(from, to);
        OfferPrimary();
        dragging_ = false;
        return true;
    }
    if (event.GetModifiers() & kModifier_Shift)
        SetSelection(anchor_, at);
    else
        SetSelection(at, at);
    dragging_ = true;
    SendInteractive(kUI_InteractiveChange_Caret);
    return true;
}

void UI_TextField::UI_DoMouseMoved(const MouseEvent&, Quillo::FloatPoint local)
{
    if (dragging_)
        SetSelection(anchor_, IndexAt(local.x));
}

void UI_TextField::UI_DoMouseUp(const MouseEvent&, Quillo::FloatPoint local)
{
    if (!dragging_)
        return;
    dragging_ = false;
    SetSelection(anchor_, IndexAt(local.x));
    OfferPrimary();
}

bool UI_TextField::UI_DoMiddleClick(const MouseEvent&, Quillo::FloatPoint local)
{
    if (UI_IsDisabled())
        return false;
    UI_SetFocus();
    const std::size_t at = IndexAt(local.x);
    RequestPaste(kClipboard_Primary, at);
    return true;
}

bool UI_TextField::UI_DoKeyPress(const KeyboardEvent& event)
{
    if (!event.IsKeyDown())
        return false;
    const ModifierFlags mods = event.GetModifiers();
    const bool shift = (mods & kModifier_Shift) != 0;
    const bool control = (mods & kModifier_Command) != 0;
    const std::size_t from = GetSelectionStart();
    const std::size_t to = GetSelectionEnd();
    const auto moveTo = [&](std::size_t index) {
        SetSelection(shift ? anchor_ : index, index);
        if (shift)
            OfferPrimary();
        SendInteractive(kUI_InteractiveChange_Caret);
        return true;
    };
    switch (event.GetCode()) {
    case kKeyboardCode_Character:
    case kKeyboardCode_Space: {
        const char16_t c = event.GetCode() == kKeyboardCode_Space ? u' ' : event.GetCharacter();
        if (control && !(mods & kModifier_Option)) {
            switch (c) {
            case u'a':
            case u'A':
                SelectAll();
                OfferPrimary();
                return true;
            case u'c':
            case u'C':
                if (from != to)
                    Clipboard::SetText(kClipboard_Clipboard, GetSelectedText());
                return true;
            case u'x':
            case u'X':
                if (from != to) {
                    Clipboard::SetText(kClipboard_Clipboard, GetSelectedText());
                    Replace({});
                }
                return true;
            case u'v':
            case u'V':
                RequestPaste(kClipboard_Clipboard, kNoIndex);
                return true;
            case u'z':
            case u'Z':
                if (canUndo_) {
                    // Undo swaps, so that a second Control+Z takes the undo back.
                    std::swap(text_, undoText_);
                    const std::size_t caret = caret_;
                    const std::size_t anchor = anchor_;
                    caret_ = std::min(undoCaret_, text_.size());
                    anchor_ = std::min(undoAnchor_, text_.size());
                    undoCaret_ = caret;
                    undoAnchor_ = anchor;
                    Edited();
                }
                return true;
            default:
                return false;
            }
        }
        // Alt+letter is a mnemonic, the window's.
        if (c < 0x20 || c == 0x7F || (mods & kModifier_Option))
            return false;
        Replace(zorcore::UString(1, c));
        return true;
    }
    case kKeyboardCode_Backspace:
        if (from == to && from > 0)
            SetSelection(control ? WordStart(text_, from) : PreviousIndex(text_, from), from);
        Replace({});
        return true;
    case kKeyboardCode_Delete:
        if (from == to && to < text_.size())
            SetSelection(from, control ? WordEnd(text_, to) : NextIndex(text_, to));
        Replace({});
        return true;
    case kKeyboardCode_LeftArrow:
        if (!shift && from != to)
            return moveTo(from);
        return moveTo(control ? WordStart(text_, caret_) : PreviousIndex(text_, caret_));
    case kKeyboardCode_RightArrow:
        if (!shift && from != to)
            return moveTo(to);
        return moveTo(control ? WordEnd(text_, caret_) : NextIndex(text_, caret_));
    case kKeyboardCode_Home:
        return moveTo(0);
    case kKeyboardCode_End:
        return moveTo(text_.size());
    case kKeyboardCode_Enter:
        // Commits, and leaves the key to the dialog's default button.
        if (dirty_)
            Commit();
        return false;
    default:
        return false;
    }
}

void UI_TextField::UI_FocusChanged(bool hasFocus)
{
    UI_Node::UI_FocusChanged(hasFocus);
    dragging_ = false;
    UI_Invalidate();
    SendEditFocus(hasFocus, dirty_);
}

void UI_TextField::UI_DrawSelf(Quillo::Context& context)
{
    Quillo::ControlState state;
    state.disabled = UI_IsDisabled();
    state.focused = UI_HasFocus();
    state.invalid = marked_;
    Quillo::Theme::DrawEditField(context, UI_GetBounds(), text_, placeholder_, state, scroll_, caret_,
                                 GetSelectionStart(), GetSelectionEnd());
}

} // namespace zorui

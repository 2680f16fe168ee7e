#pragma once

#include <zorui/Clipboard.h>
#include <zorui/Export.h>
#include <zorui/UI_Control.h>

#include <cstddef>

namespace zorui {

// A one-line field for a value. The caret goes where a click puts it and moves with
// Left/Right (Control: by word), Home and End; Shift with those, a drag or a double click
// (a word) selects, Control+A selects all. Typing and pasting replace the selection,
// Backspace and Delete remove it or the character before or after the caret. Control+C, X
// and V copy, cut and paste through the clipboard; a middle click pastes the primary
// selection, which every selection fills; Control+Z takes back the last edit. Tab, Enter and
// Escape are left to the window (focus, default button, cancel). Each edit is reported
// interactively (kind 1); Enter and losing the focus with an edited text report the final
// change (NotifyWhenChanged).
class ZORUI_API UI_TextField : public UI_Control {
public:
    UI_TextField();
    ~UI_TextField() override;

    const zorcore::UString& GetValue() const { return text_; }
    // Sets the text without notifying anyone; the caret goes to its end and undo forgets.
    void SetValue(const zorcore::UString& text);
    void SetPlaceholder(const zorcore::UString& text) { placeholder_ = text; }
    const zorcore::UString& GetPlaceholder() const { return placeholder_; }

    // Caret and selection as UTF-16 indexes: the selection runs between the anchor and the
    // caret (empty when they meet).
    std::size_t GetCaret() const { return caret_; }
    std::size_t GetSelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    std::size_t GetSelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    zorcore::UString GetSelectedText() const;
    // Clamped to the text and moved off the middle of a surrogate pair.
    void SetSelection(std::size_t anchor, std::size_t caret);
    void SelectAll() { SetSelection(0, text_.size()); }

    // Drawn marked, for a value the dialog refused (cleared by the next edit).
    void SetMarked(bool marked);
    // What a dialog does with the field whose value it refused: marks it, gives it the
    // keyboard and selects its text, so that typing replaces the value.
    void Refuse();
    bool IsMarked() const { return marked_; }

    bool UI_AcceptsFocus() const override { return true; }
    bool UI_DoMouseDown(const MouseEvent& event, Quillo::FloatPoint local) override;
    void UI_DoMouseMoved(const MouseEvent& event, Quillo::FloatPoint local) override;
    void UI_DoMouseUp(const MouseEvent& event, Quillo::FloatPoint local) override;
    bool UI_DoMiddleClick(const MouseEvent& event, Quillo::FloatPoint local) override;
    bool UI_DoKeyPress(const KeyboardEvent& event) override;
    void UI_FocusChanged(bool hasFocus) override;
    void UI_FocusedByKeyboard() override { SelectAll(); }
    void UI_DrawSelf(Quillo::Context& context) override;

private:
    std::size_t IndexAt(float x) const;
    float OffsetOf(std::size_t index) const;
    void KeepCaretVisible();
    void Replace(const zorcore::UString& with);
    void Paste(const zorcore::UString& text);
    static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
    // Pastes the clipboard's text at the index (kNoIndex: over the selection) once it comes.
    void RequestPaste(ClipboardKind kind, std::size_t at);
    void Edited();
    void Commit();
    void OfferPrimary() const;

    zorcore::UString text_;
    zorcore::UString placeholder_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    float scroll_ = 0.0f; // how far the text is scrolled left to show the caret
    bool dirty_ = false;
    bool dragging_ = false;
    bool marked_ = false;
    // The text before the last edit.
    bool canUndo_ = false;
    zorcore::UString undoText_;
    std::size_t undoCaret_ = 0;
    std::size_t undoAnchor_ = 0;
};

} // namespace zorui

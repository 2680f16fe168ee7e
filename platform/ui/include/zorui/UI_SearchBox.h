#pragma once

#include <zorui/Export.h>
#include <zorui/UI_Control.h>

namespace zorui {

// A one-line find field. Typing appends at the end and Backspace removes the last character;
// each edit is reported interactively (kind 1). Escape with text, or a click on the clear
// button at the right end, clears it (kind 3). Enter, a clear and losing the focus with an
// edited text report the final change (NotifyWhenChanged).
class ZORUI_API UI_SearchBox : public UI_Control {
public:
    static constexpr float kClearButtonWidth = 16.0f; // as wide as the cross the theme draws

    // showsSearchMenu: a menu of recent searches (drawn only here); changedOnEveryEdit: also
    // report a final change after every edit.
    explicit UI_SearchBox(bool showsSearchMenu = false, bool changedOnEveryEdit = false);
    ~UI_SearchBox() override;

    const zorcore::UString& GetValue() const { return text_; }
    // Sets the text without notifying anyone.
    void SetValue(const zorcore::UString& text);
    void SetPlaceholder(const zorcore::UString& text) { placeholder_ = text; }
    const zorcore::UString& GetPlaceholder() const { return placeholder_; }

    bool UI_AcceptsFocus() const override { return true; }
    bool UI_DoMouseDown(const MouseEvent& event, Quillo::FloatPoint local) override;
    bool UI_DoKeyPress(const KeyboardEvent& event) override;
    void UI_FocusChanged(bool hasFocus) override;
    void UI_DrawSelf(Quillo::Context& context) override;

private:
    void Edited();
    void Clear();
    void Commit();

    zorcore::UString text_;
    zorcore::UString placeholder_;
    bool showsMenu_;
    bool changedOnEveryEdit_;
    bool dirty_ = false;
};

} // namespace zorui

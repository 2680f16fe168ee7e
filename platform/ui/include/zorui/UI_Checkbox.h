#pragma once

#include <zorui/Export.h>
#include <zorui/UI_Control.h>

namespace zorui {

// A check box with an optional text to its right; a click anywhere on it toggles it.
class ZORUI_API UI_Checkbox : public UI_Control {
public:
    explicit UI_Checkbox(const zorcore::UString& text = {});
    ~UI_Checkbox() override;

    bool GetValue() const { return checked_; }
    void SetValue(bool checked);
    const zorcore::UString& GetText() const { return text_; }
    // "&" before the mnemonic letter.
    void SetText(const zorcore::UString& text);

    bool UI_DoMouseDown(const MouseEvent& event, Quillo::FloatPoint local) override;
    void UI_DoMouseUp(const MouseEvent& event, Quillo::FloatPoint local) override;
    bool UI_DoKeyPress(const KeyboardEvent& event) override;
    bool UI_DoMnemonic() override;
    void UI_DrawSelf(Quillo::Context& context) override;

private:
    zorcore::UString text_;
    bool checked_ = false;
};

} // namespace zorui

#pragma once

#include <zorui/Export.h>
#include <zorui/UI_ButtonChangedMessage.h>
#include <zorui/UI_Control.h>

namespace zorui {

// A push button with a text ("&" before its mnemonic letter). It fires when the mouse is
// released inside it after going down inside it, when Space or Return is pressed while it has
// the focus, or by its mnemonic.
class ZORUI_API UI_Button : public UI_Control {
public:
    using ButtonFunction = UI_Callback<void(const UI_ButtonChangedMessage*)>;

    explicit UI_Button(const zorcore::UString& text = {});
    ~UI_Button() override;

    using UI_Control::NotifyWhenChanged;
    void NotifyWhenChanged(const ButtonFunction& function);

    const zorcore::UString& GetText() const { return text_; }
    void SetText(const zorcore::UString& text);
    bool IsDefaultButton() const { return default_; }
    void SetDefaultButton(bool isDefault) { default_ = isDefault; }
    bool IsPressed() const { return pressed_; }

    // As if the user clicked it (nothing when disabled or hidden).
    void Press();

    bool UI_DoMouseDown(const MouseEvent& event, Quillo::FloatPoint local) override;
    void UI_DoMouseMoved(const MouseEvent& event, Quillo::FloatPoint local) override;
    void UI_DoMouseUp(const MouseEvent& event, Quillo::FloatPoint local) override;
    bool UI_DoKeyPress(const KeyboardEvent& event) override;
    bool UI_DoMnemonic() override
    {
        Press();
        return true;
    }
    void UI_DrawSelf(Quillo::Context& context) override;

protected:
    void SendChanged() override;

private:
    std::vector<ButtonFunction> buttonFunctions_;
    zorcore::UString text_;
    bool default_ = false;
    bool pressed_ = false;
    bool tracking_ = false;
};

} // namespace zorui

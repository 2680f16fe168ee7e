#pragma once

#include <zorui/Export.h>
#include <zorui/OS_Dialog.h>

#include <memory>

namespace zorui {

class UI_Button;

// Responses of UI_Dialog::RunModal.
enum UI_DialogResponse : int {
    kUI_DialogResponse_None = 0,
    kUI_DialogResponse_OK = 1,
    kUI_DialogResponse_Cancel = 2,
};

// A modal dialog with an OK and a Cancel button. Enter confirms (as the OK button would) and
// Escape cancels, unless the node with the focus used the key.
class ZORUI_API UI_Dialog : public OS_Dialog {
public:
    explicit UI_Dialog(const zorcore::UString& title = {}, HWND parent = nullptr);
    ~UI_Dialog() override;

    // The buttons that end the modal run with OK and with Cancel; either may be null.
    void SetButtons(const zorcore::RefPtr<UI_Button>& ok, const zorcore::RefPtr<UI_Button>& cancel);
    UI_Button* GetOKButton() const { return ok_.get(); }
    UI_Button* GetCancelButton() const { return cancel_.get(); }
    // Platforms that put Cancel before OK exchange the two buttons' places; this one does not.
    void FlipNodePositionsOnMac(const zorcore::RefPtr<UI_Button>& ok, const zorcore::RefPtr<UI_Button>& cancel);

    // Opens the dialog, runs it modally and closes it; returns the response.
    int RunModal();

    virtual void DefaultCloseOk();
    virtual void DefaultCloseCancel();

    bool UI_DoKeyboardEvent(UI_Node* node, const KeyboardEvent& event) override;

protected:
    // Through DefaultCloseCancel, as the Cancel button would.
    void OS_CancelAfterIdleTimeout() override;

private:
    std::shared_ptr<UI_Dialog*> self_;
    zorcore::RefPtr<UI_Button> ok_;
    zorcore::RefPtr<UI_Button> cancel_;
};

} // namespace zorui

#include <zorui/UI_Dialog.h>

#include <zorui/UI_Button.h>

namespace zorui {

UI_Dialog::UI_Dialog(const zorcore::UString& title, HWND parent)
    : OS_Dialog(title, parent), self_(std::make_shared<UI_Dialog*>(this))
{
}

UI_Dialog::~UI_Dialog() = default;

void UI_Dialog::SetButtons(const zorcore::RefPtr<UI_Button>& ok, const zorcore::RefPtr<UI_Button>& cancel)
{
    // The buttons are usually our children and must not hold the dialog; a button may also
    // outlive it. The handlers reach the dialog through a weak link and act only while the
    // button is still the dialog's.
    std::weak_ptr<UI_Dialog*> self = self_;
    if (ok && ok != ok_) {
        ok->SetDefaultButton(true);
        ok->NotifyWhenChanged(MakeUI_Callback<void(const UI_ButtonChangedMessage*)>(
            [self, button = ok.get()](const UI_ButtonChangedMessage*) {
                if (auto dialog = self.lock(); dialog && (*dialog)->ok_.get() == button)
                    (*dialog)->DefaultCloseOk();
            }));
    }
    if (cancel && cancel != cancel_) {
        cancel->NotifyWhenChanged(MakeUI_Callback<void(const UI_ButtonChangedMessage*)>(
            [self, button = cancel.get()](const UI_ButtonChangedMessage*) {
                if (auto dialog = self.lock(); dialog && (*dialog)->cancel_.get() == button)
                    (*dialog)->DefaultCloseCancel();
            }));
    }
    ok_ = ok;
    cancel_ = cancel;
}

void UI_Dialog::FlipNodePositionsOnMac(const zorcore::RefPtr<UI_Button>&, const zorcore::RefPtr<UI_Button>&) {}

int UI_Dialog::RunModal()
{
    return RunModalLoop();
}

void UI_Dialog::DefaultCloseOk()
{
    EndModal(kUI_DialogResponse_OK);
}

void UI_Dialog::DefaultCloseCancel()
{
    EndModal(kUI_DialogResponse_Cancel);
}

void UI_Dialog::OS_CancelAfterIdleTimeout()
{
    DefaultCloseCancel();
}

bool UI_Dialog::UI_DoKeyboardEvent(UI_Node* node, const KeyboardEvent& event)
{
    if (OS_Window::UI_DoKeyboardEvent(node, event))
        return true;
    if (!event.IsKeyDown())
        return false;
    if (event.GetCode() == kKeyboardCode_Enter) {
        // Enter does what a click on OK would do, so not while OK is disabled or hidden.
        if (ok_ && (ok_->UI_IsDisabled() || !ok_->UI_IsShown()))
            return true;
        DefaultCloseOk();
        return true;
    }
    if (event.GetCode() == kKeyboardCode_Escape) {
        if (cancel_ && (cancel_->UI_IsDisabled() || !cancel_->UI_IsShown()))
            return true;
        DefaultCloseCancel();
        return true;
    }
    return false;
}

} // namespace zorui

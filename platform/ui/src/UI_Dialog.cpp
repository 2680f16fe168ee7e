#include <zorui/UI_Dialog.h>

#include <zorui/UI_Button.h>

namespace zorui {

UI_Dialog::UI_Dialog(const zorcore::UString& title, HWND parent) : OS_Dialog(title, parent) {}
UI_Dialog::~UI_Dialog() = default;

void UI_Dialog::SetButtons(const zorcore::RefPtr<UI_Button>& ok, const zorcore::RefPtr<UI_Button>& cancel)
{
    // The buttons are our children: they must not hold the dialog, so the handlers bind a
    // plain pointer and check that the button is still ours.
    if (ok && ok != fOK) {
        ok->SetDefaultButton(true);
        ok->NotifyWhenChanged(MakeUI_Callback<void(const UI_ButtonChangedMessage*)>(
            [this, button = ok.get()](const UI_ButtonChangedMessage*) {
                if (fOK.get() == button)
                    DefaultCloseOk();
            }));
    }
    if (cancel && cancel != fCancel) {
        cancel->NotifyWhenChanged(MakeUI_Callback<void(const UI_ButtonChangedMessage*)>(
            [this, button = cancel.get()](const UI_ButtonChangedMessage*) {
                if (fCancel.get() == button)
                    DefaultCloseCancel();
            }));
    }
    fOK = ok;
    fCancel = cancel;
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

bool UI_Dialog::UI_DoKeyboardEvent(UI_Node* node, const KeyboardEvent& event)
{
    if (OS_Window::UI_DoKeyboardEvent(node, event))
        return true;
    if (!event.IsKeyDown())
        return false;
    if (event.GetCode() == kKeyboardCode_Enter) {
        // Enter does what a click on OK would do, so not while OK is disabled or hidden.
        if (fOK && (fOK->UI_IsDisabled() || !fOK->UI_IsShown()))
            return true;
        DefaultCloseOk();
        return true;
    }
    if (event.GetCode() == kKeyboardCode_Escape) {
        if (fCancel && (fCancel->UI_IsDisabled() || !fCancel->UI_IsShown()))
            return true;
        DefaultCloseCancel();
        return true;
    }
    return false;
}

} // namespace zorui

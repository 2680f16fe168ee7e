#pragma once

#include <zorui/UI_ControlChangedMessage.h>

#include <cstdint>

namespace zorui {

// Change kinds of UI_InteractiveControlChangedMessage::GetChangeMessage.
enum UI_InteractiveChangeKind : std::uint32_t {
    kUI_InteractiveChange_BeginEdit = 0, // the control took the focus for editing
    kUI_InteractiveChange_Edit = 1,      // the text or value changed by typing or dragging
    kUI_InteractiveChange_Caret = 2,     // the caret moved; the value is unchanged
    kUI_InteractiveChange_Clear = 3,     // the user cleared the value (clear button or Escape)
    kUI_InteractiveChange_EndEdit = 4,   // editing ended (Enter or focus lost)
};

// Sent to NotifyWhenChangedInteractively subscribers while the user edits a control.
class ZORUI_API UI_InteractiveControlChangedMessage : public UI_ControlChangedMessage {
public:
    UI_InteractiveControlChangedMessage(UI_Node* source, std::uint32_t kind)
        : UI_ControlChangedMessage(source), kind_(kind)
    {
    }

    std::uint32_t GetChangeMessage() const { return kind_; }

private:
    std::uint32_t kind_;
};

} // namespace zorui

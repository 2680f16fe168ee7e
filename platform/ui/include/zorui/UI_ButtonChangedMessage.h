#pragma once

#include <zorui/UI_ControlChangedMessage.h>

namespace zorui {

// Sent when a button was pressed (released inside it, or Space while it had the focus).
class ZORUI_API UI_ButtonChangedMessage : public UI_ControlChangedMessage {
public:
    using UI_ControlChangedMessage::UI_ControlChangedMessage;
};

} // namespace zorui

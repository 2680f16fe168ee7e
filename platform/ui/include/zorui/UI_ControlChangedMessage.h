#pragma once

#include <zorui/Export.h>

namespace zorui {

class UI_Node;

// Sent to NotifyWhenChanged subscribers after a control's value changed through the user.
class ZORUI_API UI_ControlChangedMessage {
public:
    explicit UI_ControlChangedMessage(UI_Node* source) : source_(source) {}
    virtual ~UI_ControlChangedMessage() = default;

    UI_Node* GetSource() const { return source_; }

private:
    UI_Node* source_;
};

} // namespace zorui

#pragma once

#include <zorui/Export.h>
#include <zorui/UI_Callback.h>
#include <zorui/UI_ControlChangedMessage.h>
#include <zorui/UI_InteractiveControlChangedMessage.h>
#include <zorui/UI_Node.h>

#include <cstdint>
#include <vector>

namespace zorui {

// A node whose value the user changes. Subscribers hear about changes made by the user, never
// about values set by code; each subscription adds one listener, called in subscription order.
class ZORUI_API UI_Control : public UI_Node {
public:
    using ChangedFunction = UI_Callback<void(const UI_ControlChangedMessage*)>;
    using InteractiveFunction = UI_Callback<void(const UI_InteractiveControlChangedMessage*)>;

    UI_Control();
    ~UI_Control() override;

    // Called once a change is complete (a click, a chosen item, a committed text).
    void NotifyWhenChanged(const ChangedFunction& function);
    // Called while the user is editing, with the kind of each change.
    void NotifyWhenChangedInteractively(const InteractiveFunction& function);

protected:
    // Sends the final change to every subscriber.
    virtual void SendChanged();
    void SendInteractive(std::uint32_t kind);
    // For text controls: editing begins as the control takes the focus and ends as it leaves,
    // once a pending edit (dirty) is committed as the final change.
    void SendEditFocus(bool hasFocus, bool& dirty);
    void CallChanged(const UI_ControlChangedMessage& message);

private:
    std::vector<ChangedFunction> changed_;
    std::vector<InteractiveFunction> interactive_;
};

} // namespace zorui

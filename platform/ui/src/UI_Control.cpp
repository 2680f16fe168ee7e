/*
 * Keeps a control's two lists of subscribers, one for finished changes and one for the begin and
 * end of editing, and calls them in the order they were added. Both loops run over a copy, so a
 * handler may subscribe during the call.
 */
#include <zorui/UI_Control.h>

#include "KeepAlive.h"

namespace zorui {

UI_Control::UI_Control() = default;
UI_Control::~UI_Control() = default;

void UI_Control::NotifyWhenChanged(const ChangedFunction& function)
{
    if (UI_CallbackIsSet(function))
        changed_.push_back(function);
}

void UI_Control::NotifyWhenChangedInteractively(const InteractiveFunction& function)
{
    if (UI_CallbackIsSet(function))
        interactive_.push_back(function);
}

void UI_Control::SendChanged()
{
    CallChanged(UI_ControlChangedMessage(this));
}

void UI_Control::CallChanged(const UI_ControlChangedMessage& message)
{
    KeepAlive keep(this);
    const auto subscribers = changed_;
    for (const auto& f : subscribers)
        if (UI_CallbackIsSet(f))
            (*f)(&message);
}

// Translates a focus change into edit messages. On losing the focus, a pending change is reported
// before the end of the edit.
void UI_Control::SendEditFocus(bool hasFocus, bool& dirty)
{
    if (hasFocus) {
        SendInteractive(kUI_InteractiveChange_BeginEdit);
        return;
    }
    if (dirty) {
        // Cleared before the handlers run, so a nested focus loss does not report the same change
        // twice.
        dirty = false;
        SendChanged();
    }
    SendInteractive(kUI_InteractiveChange_EndEdit);
}

void UI_Control::SendInteractive(std::uint32_t kind)
{
    KeepAlive keep(this);
    const UI_InteractiveControlChangedMessage message(this, kind);
    const auto subscribers = interactive_;
    for (const auto& f : subscribers)
        if (UI_CallbackIsSet(f))
            (*f)(&message);
}

} // namespace zorui

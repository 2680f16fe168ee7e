#pragma once

#include <zorui/Export.h>
#include <zorui/KeyboardCode.h>
#include <zorui/PlatformEvent.h>

#include <quillo/FloatPoint.h>

#include <cstdint>

namespace zorui {

enum MouseEventKind : std::uint32_t {
    kMouseEvent_Down = 1,
    kMouseEvent_Up = 2,
    kMouseEvent_Move = 3,  // moved, with or without the button held
    kMouseEvent_Wheel = 4, // wheel turned; GetWheelDelta in rows, positive scrolls down
};

class ZORUI_API MouseEvent {
public:
    MouseEvent(MouseEventKind kind, const PlatformEvent& osEvent, ModifierFlags modifiers = kModifier_None,
               std::uint32_t clickCount = 1, float wheelDelta = 0.0f, std::uint32_t button = 1)
        : kind_(kind), osEvent_(osEvent), modifiers_(modifiers), clickCount_(clickCount), wheelDelta_(wheelDelta),
          button_(button)
    {
    }

    MouseEventKind GetKind() const { return kind_; }
    Quillo::FloatPoint GetWindowPoint() const { return osEvent_.windowPoint; }
    ModifierFlags GetModifiers() const { return modifiers_; }
    // 1 for a single click, 2 for the second press of a double click.
    std::uint32_t GetClickCount() const { return clickCount_; }
    float GetWheelDelta() const { return wheelDelta_; }
    // 1 the primary (left) button, 2 the middle one: a middle press goes only to the nodes that
    // take it (UI_DoMiddleClick), with no release.
    std::uint32_t GetButton() const { return button_; }
    const PlatformEvent* GetOSEvent() const { return &osEvent_; }

private:
    MouseEventKind kind_;
    PlatformEvent osEvent_;
    ModifierFlags modifiers_;
    std::uint32_t clickCount_;
    float wheelDelta_;
    std::uint32_t button_;
};

} // namespace zorui

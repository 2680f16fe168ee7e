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
        : fKind(kind), fOSEvent(osEvent), fModifiers(modifiers), fClickCount(clickCount), fWheelDelta(wheelDelta),
          fButton(button)
    {
    }

    MouseEventKind GetKind() const { return fKind; }
    Quillo::FloatPoint GetWindowPoint() const { return fOSEvent.windowPoint; }
    ModifierFlags GetModifiers() const { return fModifiers; }
    // 1 for a single click, 2 for the second press of a double click.
    std::uint32_t GetClickCount() const { return fClickCount; }
    float GetWheelDelta() const { return fWheelDelta; }
    // 1 the primary (left) button, 2 the middle one: a middle press goes only to the nodes that
    // take it (UI_DoMiddleClick), with no release.
    std::uint32_t GetButton() const { return fButton; }
    const PlatformEvent* GetOSEvent() const { return &fOSEvent; }

private:
    MouseEventKind fKind;
    PlatformEvent fOSEvent;
    ModifierFlags fModifiers;
    std::uint32_t fClickCount;
    float fWheelDelta;
    std::uint32_t fButton;
};

} // namespace zorui

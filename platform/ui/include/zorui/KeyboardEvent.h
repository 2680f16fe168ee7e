#pragma once

#include <zorui/Export.h>
#include <zorui/KeyboardCode.h>

#include <cstdint>

namespace zorui {

// Event kinds of KeyboardEvent::GetKind.
enum KeyboardEventKind : std::uint32_t {
    kKeyboardEvent_KeyDown = 1,
    kKeyboardEvent_KeyUp = 2,
};

class ZORUI_API KeyboardEvent {
public:
    KeyboardEvent(KeyboardEventKind kind, KeyboardCode code, char16_t character = 0,
                  ModifierFlags modifiers = kModifier_None)
        : fKind(kind), fCode(code), fCharacter(character), fModifiers(modifiers)
    {
    }

    KeyboardEventKind GetKind() const { return fKind; }
    KeyboardCode GetCode() const { return fCode; }
    // The typed character for kKeyboardCode_Character (and ' ' for Space); 0 otherwise.
    char16_t GetCharacter() const { return fCharacter; }
    ModifierFlags GetModifiers() const { return fModifiers; }
    bool IsKeyDown() const { return fKind == kKeyboardEvent_KeyDown; }

private:
    KeyboardEventKind fKind;
    KeyboardCode fCode;
    char16_t fCharacter;
    ModifierFlags fModifiers;
};

} // namespace zorui

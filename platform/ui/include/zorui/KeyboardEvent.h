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
        : kind_(kind), code_(code), character_(character), modifiers_(modifiers)
    {
    }

    KeyboardEventKind GetKind() const { return kind_; }
    KeyboardCode GetCode() const { return code_; }
    // The typed character for kKeyboardCode_Character (and ' ' for Space); 0 otherwise.
    char16_t GetCharacter() const { return character_; }
    ModifierFlags GetModifiers() const { return modifiers_; }
    bool IsKeyDown() const { return kind_ == kKeyboardEvent_KeyDown; }

private:
    KeyboardEventKind kind_;
    KeyboardCode code_;
    char16_t character_;
    ModifierFlags modifiers_;
};

} // namespace zorui

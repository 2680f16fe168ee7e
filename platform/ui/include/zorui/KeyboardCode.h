#pragma once

#include <cstdint>

namespace zorui {

// Key codes of KeyboardEvent::GetCode. Printable keys arrive as kKeyboardCode_Character with
// the character in KeyboardEvent::GetCharacter.
enum KeyboardCode : std::uint32_t {
    kKeyboardCode_None = 0,
    kKeyboardCode_Tab = 1,
    kKeyboardCode_Delete = 2,     // forward delete
    kKeyboardCode_Enter = 3,      // Return and keypad Enter
    kKeyboardCode_Escape = 4,
    kKeyboardCode_UpArrow = 5,
    kKeyboardCode_DownArrow = 6,
    kKeyboardCode_LeftArrow = 7,
    kKeyboardCode_RightArrow = 8,
    kKeyboardCode_Home = 9,
    kKeyboardCode_End = 10,
    kKeyboardCode_PageUp = 11,
    kKeyboardCode_PageDown = 12,
    kKeyboardCode_Space = 13,
    kKeyboardCode_Insert = 14,
    kKeyboardCode_Backspace = 35,
    kKeyboardCode_Character = 100,
};

// Modifier keys held during an event (an 8-bit flag set).
using ModifierFlags = std::uint8_t;
inline constexpr ModifierFlags kModifier_None = 0;
inline constexpr ModifierFlags kModifier_Shift = 1;
inline constexpr ModifierFlags kModifier_Command = 2; // Control on this platform
inline constexpr ModifierFlags kModifier_Option = 4;  // Alt

} // namespace zorui

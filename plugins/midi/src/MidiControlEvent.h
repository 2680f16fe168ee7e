#pragma once

#include <cstdint>

namespace zormidisurface {

// What a binding listens to. Numbers: note or controller number, the 14-bit parameter of an
// NRPN/RPN, the program of a program change; pitch bend has none (0).
enum class MidiSourceKind : std::uint8_t { Note, Cc, Cc14, Nrpn, Rpn, PitchBend, Program };

// One control's movement as the decoder saw it: the source that produced it and its raw value
// (0..127 for 7-bit sources, 0..16383 for 14-bit ones; a note's velocity, 0 for note off).
struct MidiControlEvent {
    MidiSourceKind kind = MidiSourceKind::Cc;
    std::uint8_t channel = 0; // 0..15
    std::uint16_t number = 0;
    std::uint16_t value = 0;
    // Set for NRPN/RPN data increment and decrement (CC 96/97): value is the step count.
    bool increment = false;
    bool decrement = false;
};

// The largest raw value of a source kind.
inline std::uint16_t MaxValue(MidiSourceKind kind)
{
    switch (kind) {
    case MidiSourceKind::Cc14:
    case MidiSourceKind::Nrpn:
    case MidiSourceKind::Rpn:
    case MidiSourceKind::PitchBend: return 16383;
    default: return 127;
    }
}

} // namespace zormidisurface

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zormackie {

// What a key of the units does when nothing is bound to it.
enum class MackieKeyJob : std::uint8_t {
    Nothing,   // a key with no job of its own (the key profile may bind it)
    Button,    // a user button only: lit while held, runs its command
    Modifier,  // Shift, Option, Control, Alt: a user button, and held for combinations
    View,      // a user button; in global view it shows one kind of channel
    // Strip keys, one row for the eight strips of a unit.
    Rec, Solo, Mute, Select, VPotPush, FaderTouch,
    MasterTouch,
    // Held: the transport winds while the key is down.
    Rewind, Forward,
    // The surface's functions, from here to the end: the key profile binds them by the key's name.
    Play, Stop, Record, Cycle, Left, Right, Up, Down, BankLeft, BankRight, ChannelLeft, ChannelRight,
    Flip, Marker, Nudge, Pan, Send, Plugin, Eq, SmpteBeats, GlobalView, Zoom, Scrub, // Scrub last
};

// One key, or one strip key for all eight strips. The order of the user buttons among the
// rows is the order the plug-in lists them in.
struct MackieKey {
    const char* name;                 // its key profile name, a user button's identifier; nullptr: not bindable
    std::uint8_t note;                // a strip row: strip 1's note, strips 2..8 the next seven
    MackieKeyJob job;
    const char* buttonName = nullptr; // a user button: its display name
    std::uint8_t modifier = 0;        // a modifier: its bit (MackieKeyProfile::kShift...)
    const char* viewName = nullptr;   // a view key: the channel kind's name
    std::uint32_t viewFlag = 0;       // and the channel flag that marks it (0: the application has none)

    bool IsStrip() const { return job >= MackieKeyJob::Rec && job <= MackieKeyJob::FaderTouch; }
    bool IsFunction() const { return job >= MackieKeyJob::Play; }
};

class MackieKeyTable {
public:
    static std::size_t Count();
    static const MackieKey& At(std::size_t index);
    // The row of a note (a strip key's for any of its strips); nullptr for a note no key sends.
    static const MackieKey* ForNote(std::uint8_t note);
    // The key whose function has this name; nullptr for a name that is no function.
    static const MackieKey* FunctionNamed(const std::string& name);
};

} // namespace zormackie

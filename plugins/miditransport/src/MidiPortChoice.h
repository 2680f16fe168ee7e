#pragma once

#include <string>
#include <vector>

namespace zormidi {

// The start of every MIDI client name of this program (each unit of each surface has its own).
inline constexpr const char* kOwnClientPrefix = "zor surface host";

// One MIDI port on the machine's graph, as a unit's port could be.
struct MidiPortInfo {
    std::string name;                 // "client:port" as the MIDI system spells it
    std::vector<std::string> aliases; // other names (JACK's aliases carry the device's name)
    bool hardware = false;            // a device's port (ALSA kernel client, JACK physical port)
    bool ours = false;                // a port of this program: never a unit
};

// Which port a wanted name means. An exact name (or alias) comes first, hardware before
// software; else a hardware port whose name contains the text, case ignored, since device
// ports carry numbers that change between sessions. Another program's software ports are
// only taken by their exact name: a DAW's "Mackie Control" ports are no unit.
class MidiPortChoice {
public:
    // The index of the chosen port, -1 when none; skipped then lists software ports that
    // contain the text and were left alone ("" when none).
    static int Choose(const std::vector<MidiPortInfo>& ports, const std::string& wanted, std::string& skipped);
    // Why nothing was taken, for the user: "no MIDI port named ..." with what was skipped.
    static std::string NotFound(const std::string& wanted, const std::string& skipped);
};

} // namespace zormidi

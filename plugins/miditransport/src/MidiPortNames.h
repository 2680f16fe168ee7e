#pragma once

#include "MidiPortChoice.h"

#include <string>
#include <vector>

namespace zormidi {

// A unit's ports as the user named them (in: the port the unit sends on, out: the one it
// listens on) and the client name this side takes on the MIDI graph, shared by the
// transports on the machine's MIDI ports; with how a connection is told to the user.
struct MidiPortNames {
    std::string in, out, client;

    // The ports both names choose among what the MIDI system offers (MidiPortChoice's rule):
    // false with the reason for the user when either is not there.
    bool Choose(const std::vector<MidiPortInfo>& sending, const std::vector<MidiPortInfo>& listening, int& from,
                int& to, std::string& reason) const;
    // Before a connection: "MIDI port "X"", or "MIDI ports "X" (in) and "Y" (out)".
    std::string Wanted() const;
    // A connection: "MIDI ports "a" (in) and "b" (out), hardware, on JACK as "client"".
    static std::string Connected(const std::string& from, const std::string& to, bool hardware,
                                 const std::string& system, const std::string& client);
};

} // namespace zormidi

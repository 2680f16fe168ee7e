#include "MidiPortNames.h"

namespace zormidi {

bool MidiPortNames::Choose(const std::vector<MidiPortInfo>& sending, const std::vector<MidiPortInfo>& listening,
                           int& from, int& to, std::string& reason) const
{
    std::string skippedIn, skippedOut;
    from = MidiPortChoice::Choose(sending, in, skippedIn);
    to = MidiPortChoice::Choose(listening, out, skippedOut);
    if (from >= 0 && to >= 0)
        return true;
    reason = from < 0 ? MidiPortChoice::NotFound(in, skippedIn) : MidiPortChoice::NotFound(out, skippedOut);
    return false;
}

std::string MidiPortNames::Wanted() const
{
    return in == out ? "MIDI port \"" + in + "\"" : "MIDI ports \"" + in + "\" (in) and \"" + out + "\" (out)";
}

std::string MidiPortNames::Connected(const std::string& from, const std::string& to, bool hardware,
                                     const std::string& system, const std::string& client)
{
    return "MIDI ports \"" + from + "\" (in) and \"" + to + "\" (out), " + (hardware ? "hardware" : "software") +
           ", on " + system + " as \"" + client + "\"";
}

} // namespace zormidi

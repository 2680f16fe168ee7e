#include "MidiPortChoice.h"

#include <algorithm>
#include <cctype>

namespace zormidi {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool Exactly(const MidiPortInfo& port, const std::string& wanted)
{
    if (port.name == wanted)
        return true;
    // The port's own part without the client ("X-Touch MIDI 1" of "X-Touch:X-Touch MIDI 1").
    if (const std::size_t colon = port.name.find(':'); colon != std::string::npos && port.name.substr(colon + 1) == wanted)
        return true;
    return std::find(port.aliases.begin(), port.aliases.end(), wanted) != port.aliases.end();
}

bool Contains(const MidiPortInfo& port, const std::string& lowered)
{
    if (Lower(port.name).find(lowered) != std::string::npos)
        return true;
    return std::any_of(port.aliases.begin(), port.aliases.end(),
                       [&](const std::string& alias) { return Lower(alias).find(lowered) != std::string::npos; });
}

} // namespace

int MidiPortChoice::Choose(const std::vector<MidiPortInfo>& ports, const std::string& wanted, std::string& skipped)
{
    skipped.clear();
    if (wanted.empty())
        return -1;
    int exactSoftware = -1;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (ports[i].ours || !Exactly(ports[i], wanted))
            continue;
        if (ports[i].hardware)
            return static_cast<int>(i);
        if (exactSoftware < 0)
            exactSoftware = static_cast<int>(i);
    }
    if (exactSoftware >= 0)
        return exactSoftware;
    const std::string lowered = Lower(wanted);
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (!ports[i].ours && ports[i].hardware && Contains(ports[i], lowered))
            return static_cast<int>(i);
    for (const MidiPortInfo& port : ports)
        if (!port.ours && !port.hardware && Contains(port, lowered))
            skipped += (skipped.empty() ? "\"" : ", \"") + port.name + "\"";
    return -1;
}

std::string MidiPortChoice::NotFound(const std::string& wanted, const std::string& skipped)
{
    std::string text = "no MIDI port named \"" + wanted + "\"";
    if (!skipped.empty())
        text += "; left another program's software port " + skipped + " alone (give its exact name to use it)";
    return text;
}

} // namespace zormidi

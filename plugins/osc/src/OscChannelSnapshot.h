#pragma once

#include <string>
#include <vector>

namespace zorosc {

// One channel as the host reported it at a tick or after a write, and one of its sends: what
// a strip's feedback is computed from.
struct OscSendSnapshot {
    std::string name;
    float level = 0.f, on = 0.f;
};

struct OscChannelSnapshot {
    bool exists = false;
    std::string name;
    float fader = 0.f, meter = 0.f, pan = 0.5f;
    bool mute = false, solo = false, rec = false, select = false;
    std::vector<OscSendSnapshot> sends; // read for the selected channel only
};

} // namespace zorosc

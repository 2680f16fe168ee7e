#pragma once

#include "BridgeChannel.h"

#include <cstdint>
#include <vector>

namespace zorcontrolsurfacehost {

// The plug-in's side of its calls into the host. A device's thread that polls the host asks the
// same run of queries every time it wakes (a feedback tick: play state, time, every strip's
// fader and meters...): one message each way per query makes the two processes trade
// messages for every one of them. So each thread of the plug-in learns its last run of
// queries, and when the next run begins with the same first query the whole run goes out as
// one message, is answered by the host in order on the thread that would have answered each
// (the caller's inside a call, else the one standing for the plug-in's thread), and the
// plug-in's queries are answered from it while they repeat the run byte for byte. The first
// that differs, and any call that changes something, is sent on its own, and the rest of the
// run is dropped.
class HostCallBatcher {
public:
    // One answered host call of the calling thread, as BridgeChannel::Call without a limit.
    static bool Exchange(BridgeChannel& channel, std::uint32_t op, const WireWriter& args,
                         std::vector<std::uint8_t>& reply);

    // Longest run learned.
    static constexpr std::size_t kMaxRun = 512;
    // A pause this long between two calls of a thread ends a run.
    static constexpr int kRunGapMicros = 1000;
};

} // namespace zorcontrolsurfacehost

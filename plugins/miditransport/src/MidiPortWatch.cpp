#include "MidiPortWatch.h"

#include <chrono>
#include <cstdio>

namespace zormidi {

MidiPortWatch::Change MidiPortWatch::Poll(const std::string& title, MidiTransport& transport,
                                          const MidiTransport::ReceiveHandler& handler, std::string& line)
{
    if (open_) {
        if (transport.StillThere())
            return Change::None;
        transport.Close();
        open_ = false;
        waitingFor_ = "lost";
        line = title + ": " + transport.Describe() + " went away; waiting for it";
        return Change::Lost;
    }
    std::string reason;
    if (transport.Open(handler, reason)) {
        open_ = true;
        waitingFor_.clear();
        line = title + ": connected on " + transport.Describe();
        return Change::Connected;
    }
    if (waitingFor_ == reason)
        return Change::None;
    waitingFor_ = reason;
    line = title + ": waiting for " + transport.Describe() + " (" + reason + ")";
    return Change::Waiting;
}

std::uint64_t MidiPortWatch::NowMs()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

MidiPortWatch::Reporter MidiPortWatch::OrStderr(Reporter reporter)
{
    if (reporter)
        return reporter;
    return [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

} // namespace zormidi

#pragma once

#include <cstddef>
#include <cstdint>

namespace zormackie {

// Where the core's MIDI bytes for one unit go: whole messages, never running status, several
// in one call. Called with the core's lock held, from any thread; must not call back.
class MackieFeedbackSink {
public:
    virtual ~MackieFeedbackSink() = default;
    virtual void Send(std::size_t unit, const std::uint8_t* data, std::size_t size) = 0;
    // Something the units show changed (a key, a host report, a unit back): call Refresh soon,
    // on another thread. Called without the core's lock, from any thread; must not call back.
    virtual void FeedbackWanted() {}
};

} // namespace zormackie

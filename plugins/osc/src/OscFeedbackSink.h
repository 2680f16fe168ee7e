#pragma once

#include "OscPeer.h"

#include <cstddef>

namespace zorosc {

// Where the core's serialised feedback packets go. Send may be called from any thread.
class OscFeedbackSink {
public:
    virtual ~OscFeedbackSink() = default;
    virtual void Send(const OscPeer& to, const void* data, std::size_t size) = 0;
};

} // namespace zorosc

#pragma once

#include <cstddef>
#include <cstdint>

namespace zorosc {

// A UDP peer on the loopback interface, in host byte order.
struct OscPeer {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    bool Valid() const { return port != 0; }
    friend bool operator==(const OscPeer&, const OscPeer&) = default;
};

// Where the core's serialised feedback packets go. Send may be called from any thread.
class OscFeedbackSink {
public:
    virtual ~OscFeedbackSink() = default;
    virtual void Send(const OscPeer& to, const void* data, std::size_t size) = 0;
};

} // namespace zorosc

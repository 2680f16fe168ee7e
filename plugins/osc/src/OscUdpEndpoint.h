#pragma once

#include "OscFeedbackSink.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace zorosc {

// One UDP socket bound to 127.0.0.1: the surface never listens beyond the loopback
// interface. Receive runs on the device thread; Send may come from any thread and goes out
// from the listening port, where OSC clients expect replies.
class OscUdpEndpoint : public OscFeedbackSink {
public:
    OscUdpEndpoint() = default;
    ~OscUdpEndpoint() override;
    OscUdpEndpoint(const OscUdpEndpoint&) = delete;
    OscUdpEndpoint& operator=(const OscUdpEndpoint&) = delete;

    // False when the port cannot be bound (in use, or not allowed).
    bool Open(std::uint16_t port);
    void Close();
    bool IsOpen() const;
    // The port the socket is bound to (the one the system chose for port 0); 0 when closed.
    std::uint16_t LocalPort() const;

    // Waits up to timeoutMs for one datagram. Returns its size (0 when none came); a
    // datagram longer than capacity is reported with its full length and must be dropped.
    std::size_t Receive(void* buffer, std::size_t capacity, int timeoutMs, OscPeer& from);

    void Send(const OscPeer& to, const void* data, std::size_t size) override;

private:
    mutable std::mutex mutex_;
    int fd_ = -1;
};

} // namespace zorosc

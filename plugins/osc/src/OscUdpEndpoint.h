#pragma once

#include "OscFeedbackSink.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace zorosc {

// One UDP socket bound to the listen address (IPv4, or IPv6 taking IPv4 clients too when it
// is the any-address), plus a wake-up descriptor so that the device thread can block on both.
// Receive and Wait run on the device thread; Send and Wake may come from any thread. Replies
// go out from the listening port, where OSC clients expect them.
class OscUdpEndpoint : public OscFeedbackSink {
public:
    enum class WaitResult { Readable, Woken, TimedOut };

    OscUdpEndpoint();
    ~OscUdpEndpoint() override;
    OscUdpEndpoint(const OscUdpEndpoint&) = delete;
    OscUdpEndpoint& operator=(const OscUdpEndpoint&) = delete;

    // False with a reason when the address is not one or the port cannot be bound.
    bool Open(const std::string& address, std::uint16_t port, std::string* error = nullptr);
    void Close();
    bool IsOpen() const;
    // The port the socket is bound to (the one the system chose for port 0); 0 when closed.
    std::uint16_t LocalPort() const;

    // Blocks until a datagram is waiting, Wake was called, or timeoutMs passed (-1: no limit).
    WaitResult Wait(int timeoutMs);
    void Wake();
    // Takes one waiting datagram without blocking. Returns its size (0 when none); a datagram
    // longer than capacity is reported with its full length and must be dropped.
    std::size_t Receive(void* buffer, std::size_t capacity, OscPeer& from);

    void Send(const OscPeer& to, const void* data, std::size_t size) override;

private:
    mutable std::mutex mutex_;
    int fd_ = -1;
    int wakeFd_ = -1;
    bool ipv6_ = false;
};

} // namespace zorosc

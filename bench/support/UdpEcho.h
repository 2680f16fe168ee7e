#pragma once

#include "UdpTestSocket.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace zorbench {

// The floor of a loopback UDP path: a thread asleep in poll() that sends every datagram it
// gets straight back to one port, with nothing else on the way.
class UdpEcho {
public:
    explicit UdpEcho(std::uint16_t replyPort);
    ~UdpEcho();
    UdpEcho(const UdpEcho&) = delete;
    UdpEcho& operator=(const UdpEcho&) = delete;

    std::uint16_t Port() const { return socket_.Port(); }

private:
    zormackietest::UdpTestSocket socket_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace zorbench

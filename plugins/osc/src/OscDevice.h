#pragma once

#include "OscSurfaceCore.h"
#include "OscUdpEndpoint.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace zorosc {

// The surface's own thread: receives datagrams on the loopback endpoint, feeds them to the
// protocol core and gives the core its periodic tick. Waits are short, so Stop returns
// within a few milliseconds.
class OscDevice {
public:
    OscDevice(OscHostInterface& host);
    ~OscDevice();
    OscDevice(const OscDevice&) = delete;
    OscDevice& operator=(const OscDevice&) = delete;

    // Binds the port and starts the thread; false (and not running) when the port cannot
    // be bound. A running device is stopped first.
    bool Start(std::uint16_t port);
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }
    // The port as configured (0: any free port) and the one actually bound.
    std::uint16_t GetListeningPort() const { return port_; }
    std::uint16_t GetBoundPort() const { return endpoint_.LocalPort(); }

    OscSurfaceCore& Core() { return core_; }
    const OscSurfaceCore& Core() const { return core_; }

private:
    void Run();

    OscUdpEndpoint endpoint_;
    OscSurfaceCore core_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::uint16_t port_ = 0;
};

} // namespace zorosc

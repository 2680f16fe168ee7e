#pragma once

#include "OscSurfaceCore.h"
#include "OscUdpEndpoint.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace zorosc {

// The surface's own thread: blocks on its socket until a datagram comes or the next feedback
// is due, feeds datagrams to the protocol core and gives the core its ticks unless the host's
// update tick does (then it wakes for datagrams and once a second only). Stop wakes it.
class OscDevice {
public:
    OscDevice(mirvasdk::kit::SurfaceHost& host);
    ~OscDevice();
    OscDevice(const OscDevice&) = delete;
    OscDevice& operator=(const OscDevice&) = delete;

    // Binds the address and port and starts the thread; false with a reason (and not
    // running) when that fails. A running device is stopped first.
    bool Start(const std::string& address, std::uint16_t port, std::string* error = nullptr);
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }
    // The port as configured (0: any free port) and the one actually bound.
    std::uint16_t GetListeningPort() const { return port_; }
    std::uint16_t GetBoundPort() const { return endpoint_.LocalPort(); }
    const std::string& GetListeningAddress() const { return address_; }

    // The host's update tick, from the host's thread: the feedback work is done there while
    // the host ticks (nothing when the device is not listening). True when the ticks have
    // nothing to do until the next packet or host call; when a packet then gives them work,
    // the device thread asks the host something, so that a host that skips idle ticks
    // resumes them.
    bool HostTick();

    OscSurfaceCore& Core() { return core_; }
    const OscSurfaceCore& Core() const { return core_; }

private:
    void Run();

    OscUdpEndpoint endpoint_;
    OscSurfaceCore core_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // The host's last tick found nothing to do.
    std::atomic<bool> hostIdle_{false};
    mirvasdk::kit::SurfaceHost& host_;
    std::uint16_t port_ = 0;
    std::string address_;
};

} // namespace zorosc

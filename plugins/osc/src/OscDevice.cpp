#include "OscDevice.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace zorosc {

namespace {

// A burst of datagrams is taken this many at a time before feedback gets its turn.
constexpr int kBurst = 64;
// While the host ticks: how often the thread looks whether it still does.
constexpr std::uint64_t kWatchMs = 1000;

std::uint64_t NowMs()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

} // namespace

OscDevice::OscDevice(mirvasdk::kit::SurfaceHost& host) : core_(host, endpoint_), host_(host) {}

OscDevice::~OscDevice()
{
    Stop();
}

bool OscDevice::Start(const std::string& address, std::uint16_t port, std::string* error)
{
    Stop();
    if (!endpoint_.Open(address, port, error))
        return false;
    port_ = port;
    address_ = address;
    core_.SetBoundPort(endpoint_.LocalPort());
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void OscDevice::Stop()
{
    stop_ = true;
    endpoint_.Wake();
    if (thread_.joinable())
        thread_.join();
    endpoint_.Close();
    port_ = 0;
    address_.clear();
}

bool OscDevice::HostTick()
{
    // Idle until found otherwise: a packet handled meanwhile then makes sure the host hears.
    hostIdle_ = true;
    if (endpoint_.IsOpen() && core_.HostTick(NowMs()) != OscSurfaceCore::kNever) {
        hostIdle_ = false;
        return false;
    }
    return true;
}

void OscDevice::Run()
{
    // Room for the largest UDP datagram; anything above the core's limit is dropped unread.
    std::vector<std::uint8_t> buffer(65536);
    // The thread's own tick, unless the host ticks: then only a look now and then. A host
    // whose ticks were idle may have stopped them: the thread ticks itself, and once there
    // is work again a call into the host brings the host's ticks back.
    const auto tick = [&] {
        const std::uint64_t now = NowMs();
        const bool hostIdle = hostIdle_;
        if (!hostIdle && core_.HostTicks(now))
            return now + kWatchMs;
        const std::uint64_t next = core_.Tick(now);
        if (hostIdle && next != OscSurfaceCore::kNever && hostIdle_.exchange(false)) {
            std::uint32_t count = 0;
            (void)host_.GetChannelCount(count);
        }
        return next;
    };
    std::uint64_t due = tick();
    while (!stop_) {
        const std::uint64_t now = NowMs();
        int timeout = -1;
        if (due != OscSurfaceCore::kNever)
            timeout = due > now ? static_cast<int>(std::min<std::uint64_t>(due - now, 60000)) : 0;
        if (timeout != 0 && endpoint_.Wait(timeout) == OscUdpEndpoint::WaitResult::Woken)
            continue;
        for (int i = 0; i < kBurst && !stop_; ++i) {
            OscPeer from;
            const std::size_t size = endpoint_.Receive(buffer.data(), buffer.size(), from);
            if (size == 0)
                break;
            if (size <= buffer.size())
                core_.HandlePacket(buffer.data(), size, from, NowMs());
        }
        due = tick();
    }
}

} // namespace zorosc

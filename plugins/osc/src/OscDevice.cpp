#include "OscDevice.h"

#include <chrono>
#include <vector>

namespace zorosc {

namespace {

std::uint64_t NowMs()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

} // namespace

OscDevice::OscDevice(OscHostInterface& host) : core_(host, endpoint_) {}

OscDevice::~OscDevice()
{
    Stop();
}

bool OscDevice::Start(std::uint16_t port)
{
    Stop();
    if (!endpoint_.Open(port))
        return false;
    port_ = port;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void OscDevice::Stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    endpoint_.Close();
    port_ = 0;
}

void OscDevice::Run()
{
    // Room for the largest UDP datagram; anything above the core's limit is dropped unread.
    std::vector<std::uint8_t> buffer(65536);
    while (!stop_) {
        OscPeer from;
        const std::size_t size = endpoint_.Receive(buffer.data(), buffer.size(), 5, from);
        if (size > 0 && size <= buffer.size())
            core_.HandlePacket(buffer.data(), size, from);
        core_.Tick(NowMs());
    }
}

} // namespace zorosc

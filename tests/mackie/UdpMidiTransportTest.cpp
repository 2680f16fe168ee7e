// The loopback UDP transport: bytes both ways, only from the configured peer.

#include "UdpMidiTransport.h"
#include "UdpTestSocket.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace zormackietest {
namespace {

using namespace std::chrono_literals;
using zormidi::UdpEndpoint;
using zormidi::UdpMidiTransport;

UdpEndpoint Loopback(std::uint16_t port)
{
    return {0x7F000001, port};
}

class Received {
public:
    void Add(const std::uint8_t* data, std::size_t size)
    {
        std::lock_guard lock(mutex_);
        bytes_.insert(bytes_.end(), data, data + size);
        changed_.notify_all();
    }
    bool WaitForSize(std::size_t size, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return bytes_.size() >= size; });
    }
    std::vector<std::uint8_t> Bytes()
    {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::uint8_t> bytes_;
};

TEST(UdpMidiTransportTest, CarriesBytesBothWaysOnlyWithItsPeer)
{
    UdpTestSocket peer, stranger;
    ASSERT_TRUE(peer.Bound() && stranger.Bound());
    const std::uint16_t local = FreeUdpPort();
    UdpMidiTransport transport(Loopback(local), Loopback(peer.Port()));
    Received received;
    std::string reason;
    ASSERT_TRUE(transport.Open([&](const std::uint8_t* d, std::size_t n) { received.Add(d, n); }, reason)) << reason;

    stranger.SendTo(local, {0x90, 0x5D, 0x7F});
    peer.SendTo(local, {0x90, 0x5E});
    peer.SendTo(local, {0x7F});
    ASSERT_TRUE(received.WaitForSize(3, 5s));
    EXPECT_EQ(received.Bytes(), (std::vector<std::uint8_t>{0x90, 0x5E, 0x7F}));

    const std::vector<std::uint8_t> lamp = {0x90, 0x5E, 0x7F};
    transport.Send(lamp.data(), lamp.size());
    EXPECT_EQ(peer.Receive(5s), lamp);

    // A second transport cannot take the same local port, and says why.
    UdpMidiTransport second(Loopback(local), Loopback(peer.Port()));
    EXPECT_FALSE(second.Open(nullptr, reason));
    EXPECT_NE(reason.find("cannot listen"), std::string::npos);

    transport.Close();
    transport.Send(lamp.data(), lamp.size()); // closed: nothing, no crash
    EXPECT_TRUE(peer.Receive(50ms).empty());
}

TEST(UdpMidiTransportTest, RefusesAddressesBeyondLoopback)
{
    std::string reason;
    UdpMidiTransport wide({0x0A000001, 9000}, Loopback(9001));
    EXPECT_FALSE(wide.Open(nullptr, reason));
    UdpMidiTransport noPort(Loopback(9000), Loopback(0));
    EXPECT_FALSE(noPort.Open(nullptr, reason));
    // Its own feedback would come back as key presses.
    UdpMidiTransport itself(Loopback(9000), Loopback(9000));
    EXPECT_FALSE(itself.Open(nullptr, reason));
    EXPECT_NE(reason.find("read its own feedback"), std::string::npos) << reason;
}

} // namespace
} // namespace zormackietest

// The OSC device on real loopback sockets: where it listens, whom it serves. Only loopback
// addresses are used (127.0.0.1, 127.0.0.2 and ::1); every wait is bounded.

#include "OscDevice.h"
#include "OscScriptedClient.h"
#include "OscTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace zorosc {
namespace {

using namespace std::chrono_literals;
using testing::Arg;
using testing::OscScriptedClient;
using testing::RecordingHost;

constexpr auto kWait = 10s;

int FreePort(const std::string& address)
{
    OscUdpEndpoint probe;
    for (int port = 20000 + static_cast<int>(::getpid() % 20000); port < 65000; port += 7)
        if (probe.Open(address, static_cast<std::uint16_t>(port)))
            return port;
    return 0;
}

bool HostSaw(RecordingHost& host, const std::string& call, std::vector<std::string>& seen)
{
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (std::chrono::steady_clock::now() < deadline) {
        for (std::string& c : host.Take())
            seen.push_back(std::move(c));
        if (std::find(seen.begin(), seen.end(), call) != seen.end())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

struct AllowCase {
    const char* listen;
    const char* allowed;
    const char* refused;
};

TEST(OscDeviceTest, OnlyAllowListedClientsAreServed)
{
    // The whole 127/8 range is local: one address listens, the other is left out of the list.
    for (const AllowCase& c : {AllowCase{"127.0.0.2", "127.0.0.1", "127.0.0.2"},
                               AllowCase{"127.0.0.1", "127.0.0.2", "127.0.0.1"}}) {
        SCOPED_TRACE(std::string("listen ") + c.listen + ", allow " + c.allowed);
        RecordingHost host;
        OscDevice device(host);
        const int port = FreePort(c.listen);
        ASSERT_NE(port, 0);
        EXPECT_TRUE(device.Core()
                        .ApplySettings(std::string("port=") + std::to_string(port) + "\nlisten=" + c.listen +
                                       "\nallow=" + c.allowed + "\n")
                        .empty());
        std::string why;
        ASSERT_TRUE(device.Start(c.listen, static_cast<std::uint16_t>(port), &why)) << why;

        OscScriptedClient stranger(c.refused), friendly(c.allowed);
        ASSERT_TRUE(stranger.Ok() && friendly.Ok());
        stranger.Send(c.listen, port, "/set_surface", {Arg::I(8), Arg::I(0), Arg::I(16)});
        stranger.Send(c.listen, port, "/transport_play");
        // One socket, one queue: once the friendly client hears back, the stranger's packets
        // were handled before.
        friendly.Send(c.listen, port, "/set_surface", {Arg::I(8), Arg::I(0), Arg::I(16)});
        friendly.Send(c.listen, port, "/transport_stop");
        ASSERT_TRUE(friendly.WaitFor("/transport_stop i 0", kWait));
        std::vector<std::string> calls;
        ASSERT_TRUE(HostSaw(host, "transport 1", calls));
        EXPECT_EQ(calls, std::vector<std::string>{"transport 1"}) << "the stranger's play had no effect";
        EXPECT_EQ(device.Core().DroppedPackets(), 2u);
        stranger.Drain(50ms);
        EXPECT_TRUE(stranger.Received().empty()) << "no feedback outside the list";
        device.Stop();
    }
}

TEST(OscDeviceTest, ListensOnIPv6Loopback)
{
    RecordingHost host;
    OscDevice device(host);
    const int port = FreePort("::1");
    if (port == 0)
        GTEST_SKIP() << "no IPv6 loopback here";
    device.Core().ApplySettings("listen=::1\n");
    ASSERT_TRUE(device.Start("::1", static_cast<std::uint16_t>(port)));
    OscScriptedClient client("::1");
    ASSERT_TRUE(client.Ok());
    client.Send("::1", port, "/strip/gain", {Arg::I(1), Arg::F(0.f)});
    EXPECT_TRUE(client.WaitFor("/strip/gain if 1 0.000", kWait)) << "the echo comes back over IPv6 (gain mode 0: dB)";
}

TEST(OscDeviceTest, StopsPromptlyWhileBlockedAndRestarts)
{
    RecordingHost host;
    OscDevice device(host);
    const int port = FreePort("127.0.0.1");
    ASSERT_TRUE(device.Start("127.0.0.1", static_cast<std::uint16_t>(port)));
    // No client: the thread blocks without a timeout; Stop must still end it.
    device.Stop();
    EXPECT_FALSE(device.IsRunning());
    ASSERT_TRUE(device.Start("127.0.0.1", static_cast<std::uint16_t>(port))) << "the port is free again";
    OscScriptedClient client;
    client.Send("127.0.0.1", port, "/transport_play");
    std::vector<std::string> calls;
    EXPECT_TRUE(HostSaw(host, "transport 0", calls));
    EXPECT_FALSE(OscDevice(host).Start("127.0.0.1", static_cast<std::uint16_t>(port))) << "in use";
    std::string why;
    EXPECT_FALSE(OscDevice(host).Start("not-an-address", 1, &why));
    EXPECT_FALSE(why.empty());
}

} // namespace
} // namespace zorosc

// The device thread and the transports' threads with the host's ticks: a unit whose port
// is taken waits, says so once, and connects when the port is free; keys, faders and ticks
// from several threads at once; ticks that say idle without a unit and come back with one.

#include "EmulatedUnit.h"
#include "Eventually.h"
#include "LockedHost.h"
#include "SkippingTicker.h"
#include "UdpTestSocket.h"

#include "MackieDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <thread>

namespace zormackietest {
namespace {

using namespace std::chrono_literals;
namespace mcu = zormackie::mcu;

class Reports {
public:
    void Add(const std::string& line)
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
        changed_.notify_all();
    }
    bool WaitForLineWith(const std::string& text, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return Count(text) > 0; });
    }
    std::size_t CountWith(const std::string& text)
    {
        std::lock_guard lock(mutex_);
        return Count(text);
    }

private:
    std::size_t Count(const std::string& text) const
    {
        std::size_t n = 0;
        for (const std::string& line : lines_)
            n += line.find(text) != std::string::npos;
        return n;
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

std::string UdpSettings(std::uint16_t local, std::uint16_t remote)
{
    return "order=main;rate=0;main.transport=udp;main.local=127.0.0.1:" + std::to_string(local) +
           ";main.remote=127.0.0.1:" + std::to_string(remote);
}

// The unit at the far end: takes what the surface sends and answers, until the condition holds.
bool Serve(UdpTestSocket& peer, std::uint16_t surfacePort, EmulatedUnit& unit, const std::function<bool()>& condition,
           std::chrono::milliseconds timeout = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        const Bytes bytes = peer.Receive(20ms);
        if (!bytes.empty())
            unit.Feed(bytes);
        for (const Bytes& answer : unit.outbox)
            peer.SendTo(surfacePort, answer);
        unit.outbox.clear();
    }
    return true;
}

TEST(MackieDeviceTest, WaitsForAnAbsentPortSaysSoOnceAndConnectsWhenItAppears)
{
    LockedHost host;
    Reports reports;
    zormackie::MackieDevice device(host, nullptr, [&](const std::string& line) { reports.Add(line); });
    auto blocker = std::make_unique<UdpTestSocket>(); // holds the surface's port
    UdpTestSocket peer;
    device.Core().ApplySettings(UdpSettings(blocker->Port(), peer.Port()));
    device.Start();
    ASSERT_TRUE(reports.WaitForLineWith("waiting for UDP", 5s));
    // Another look a second later does not say it again.
    std::this_thread::sleep_for(std::chrono::milliseconds(zormackie::MackieDevice::kPortPollMs + 200));
    EXPECT_EQ(reports.CountWith("waiting"), 1u);

    blocker.reset();
    ASSERT_TRUE(reports.WaitForLineWith("connected on UDP", 5s));
    const Bytes query = peer.Receive(5s);
    EXPECT_EQ(query, (Bytes{0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0xF7}));
    device.Stop();
    EXPECT_FALSE(device.IsRunning());
}

TEST(MackieDeviceTest, InputAndTicksFromSeveralThreadsAtOnce)
{
    LockedHost host;
    zormackie::MackieDevice device(host, nullptr, [](const std::string&) {});
    UdpTestSocket peer;
    const std::uint16_t surfacePort = FreeUdpPort();
    device.Core().ApplySettings(UdpSettings(surfacePort, peer.Port()));
    device.Start();

    std::atomic<bool> stop{false};
    std::thread ticker([&] {
        while (!stop) {
            device.Tick();
            std::this_thread::sleep_for(2ms);
        }
    });
    std::thread notifier([&] {
        for (int i = 0; !stop; ++i) {
            device.Core().SetTransportLamp(zormackie::MackieLamp::Cycle, i % 2 == 0);
            device.Core().SetTimeDisplay(ZORREFAPP_TIME_DISPLAY_TIMECODE, "00:00:00:" + std::to_string(i % 25));
            std::this_thread::sleep_for(1ms);
        }
    });
    EmulatedUnit unit;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int sent = 0;
    while (std::chrono::steady_clock::now() < deadline && sent < 300) {
        const Bytes bytes = peer.Receive(5ms);
        if (!bytes.empty())
            unit.Feed(bytes);
        for (const Bytes& answer : unit.outbox)
            peer.SendTo(surfacePort, answer);
        unit.outbox.clear();
        if (!unit.handshakeOk)
            continue;
        peer.SendTo(surfacePort, EmulatedUnit::Fader(static_cast<std::uint8_t>(sent % 8), static_cast<std::uint16_t>(sent * 50)));
        peer.SendTo(surfacePort, EmulatedUnit::Press(static_cast<std::uint8_t>(mcu::kMute + sent % 8)));
        peer.SendTo(surfacePort, EmulatedUnit::Press(sent % 2 ? mcu::kChannelRight : mcu::kChannelLeft));
        ++sent;
    }
    stop = true;
    ticker.join();
    notifier.join();
    device.Stop();
    EXPECT_EQ(sent, 300);
    EXPECT_TRUE(unit.handshakeOk);
    host.With([](FakeMackieHost& h) {
        for (const auto& channel : h.channels)
            EXPECT_TRUE(channel.fader >= 0.f && channel.fader <= 1.f);
        return 0;
    });
}

TEST(MackieDeviceTest, TicksSleepWithoutAUnitAndAUnitThatTurnsUpBringsThemBack)
{
    WakingHost<LockedHost> host;
    Reports reports;
    zormackie::MackieDevice device(host, nullptr, [&](const std::string& line) { reports.Add(line); });
    auto blocker = std::make_unique<UdpTestSocket>(); // no port, no unit
    const std::uint16_t surfacePort = blocker->Port();
    UdpTestSocket peer;
    device.Core().ApplySettings(UdpSettings(surfacePort, peer.Port()));
    device.Start();
    ASSERT_TRUE(reports.WaitForLineWith("waiting for UDP", 5s));
    {
        SkippingTicker ticker([&] { return device.Tick(); });
        host.ticker = &ticker;
        ASSERT_TRUE(Eventually([&] { return ticker.Sleeping(); })) << "a tick without a unit says idle";

        // The port comes free and a unit is asked for at once; while it stays silent the
        // ticks sleep, woken only when the next query is due.
        EmulatedUnit unit;
        unit.answerQueries = false;
        blocker.reset();
        ASSERT_TRUE(Serve(peer, surfacePort, unit, [&] { return unit.deviceQueries >= 2; }));
        EXPECT_TRUE(Eventually([&] { return ticker.Sleeping(); })) << "an open port without a unit";

        // The unit answers: handshake, everything shown, and ticks that poll the host on their
        // own again (a motor fader and a lit meter, resent on its rhythm).
        unit.answerQueries = true;
        ASSERT_TRUE(Serve(peer, surfacePort, unit, [&] { return unit.handshakeOk && unit.Cell(0, 0) == "Track1"; }));
        host.With([](FakeMackieHost& h) {
            h.channels[0].fader = 0.3f;
            h.channels[0].meter = 0.8f;
            return 0;
        });
        ASSERT_TRUE(Serve(peer, surfacePort, unit, [&] { return unit.faders[0] == mcu::FaderToWire(0.3f); }));
        const int meters = unit.meterMessages;
        EXPECT_TRUE(Serve(peer, surfacePort, unit, [&] { return unit.meterMessages >= meters + 3; }));
        EXPECT_FALSE(ticker.Sleeping());
        device.Stop(); // no call reaches the ticker after this
        host.ticker = nullptr;
    }
}

} // namespace
} // namespace zormackietest

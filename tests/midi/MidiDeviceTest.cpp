// The generic MIDI surface's device on the loopback UDP transport in this process: input on
// the transport's thread, ticks on another, settings on this one, all at once; ticks that say
// idle until there is a controller with something to show.

#include "FakeMidiHost.h"
#include "Eventually.h"
#include "SkippingTicker.h"
#include "UdpTestSocket.h"

#include "MidiDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

namespace zormiditest {
namespace {

using namespace std::chrono_literals;
using zormackietest::Eventually;
using zormackietest::FreeUdpPort;
using zormackietest::SkippingTicker;
using zormackietest::WakingHost;
using zormackietest::UdpTestSocket;

TEST(MidiDeviceTest, InputTicksAndSettingsTogether)
{
    FakeMidiHost host(8);
    std::mutex linesMutex;
    std::vector<std::string> lines;
    zormidisurface::MidiDevice device(host, zormidisurface::MidiMapLibrary("", ""), nullptr, [&](const std::string& line) {
        std::lock_guard lock(linesMutex);
        lines.push_back(line);
    });
    UdpTestSocket controller;
    const std::uint16_t port = FreeUdpPort();
    device.Core().ApplySettings("transport=udp;rate=0;local=127.0.0.1:" + std::to_string(port) +
                                ";remote=127.0.0.1:" + std::to_string(controller.Port()) +
                                ";add=cc:1:7 strip.1.fader;add=note:1:16 strip.1.mute");
    device.Start();
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard lock(linesMutex);
        return !lines.empty();
    }));
    EXPECT_EQ(lines[0], "MIDI surface: connected on UDP 127.0.0.1:" + std::to_string(port) + " <-> 127.0.0.1:" +
                            std::to_string(controller.Port()));

    std::atomic<bool> stop{false};
    std::thread ticker([&] {
        while (!stop) {
            device.Tick();
            std::this_thread::sleep_for(1ms);
        }
    });
    for (int i = 0; i < 300; ++i) {
        controller.SendTo(port, {0xB0, 7, static_cast<std::uint8_t>(i % 127), 0x90, 16, 127});
        if (i % 50 == 0)
            device.Core().ApplySettings("add=cc:1:" + std::to_string(20 + i / 50) + " strip.2.fader");
        if (i % 10 == 0)
            std::this_thread::sleep_for(1ms); // within the socket's receive buffer
    }
    EXPECT_TRUE(Eventually([&] {
        controller.SendTo(port, {0xB0, 7, 127});
        return host.Fader(0) == 1.0f;
    }));
    // The feedback reached the controller too.
    EXPECT_FALSE(controller.Receive(2000ms).empty());
    stop = true;
    ticker.join();
    device.Stop();
    EXPECT_EQ(device.Core().GetSettings().bindings.size(), 8u);
}

TEST(MidiDeviceTest, APortThatCannotBeOpenedIsWaitedForAndSaidOnce)
{
    FakeMidiHost host(8);
    std::mutex linesMutex;
    std::vector<std::string> lines;
    zormidisurface::MidiDevice device(host, zormidisurface::MidiMapLibrary("", ""), nullptr, [&](const std::string& line) {
        std::lock_guard lock(linesMutex);
        lines.push_back(line);
    });
    UdpTestSocket taken; // the surface's local port is in use
    device.Core().ApplySettings("transport=udp;local=127.0.0.1:" + std::to_string(taken.Port()) + ";remote=127.0.0.1:9");
    device.Start();
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard lock(linesMutex);
        return !lines.empty();
    }));
    std::this_thread::sleep_for(1200ms); // another look: the same reason is not said again
    device.Stop();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("MIDI surface: waiting for UDP"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("cannot listen"), std::string::npos) << lines[0];
}

// The controller's side: the value each CC was last sent, until the condition holds.
bool ReceiveUntil(UdpTestSocket& controller, std::map<int, int>& cc, const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        const Bytes bytes = controller.Receive(20ms);
        for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
            if ((bytes[i] & 0xF0) == 0xB0)
                cc[bytes[i + 1]] = bytes[i + 2];
    }
    return true;
}

// A controller whose port appears late, with a fader binding from the start or one learned
// once connected: the ticks sleep until then, and the fader's feedback follows the host.
TEST(MidiDeviceTest, TicksSleepUntilAControllerHasSomethingToShow)
{
    for (const bool learn : {false, true}) {
        SCOPED_TRACE(learn ? "learned once connected" : "bound from the start");
        WakingHost<FakeMidiHost> host;
        std::atomic<int> connected{0};
        zormidisurface::MidiDevice device(host, zormidisurface::MidiMapLibrary("", ""), nullptr,
                                          [&](const std::string& line) {
                                              connected += line.find("connected on") != std::string::npos;
                                          });
        auto blocker = std::make_unique<UdpTestSocket>(); // the surface's port, not there yet
        const std::uint16_t port = blocker->Port();
        UdpTestSocket controller;
        device.Core().ApplySettings("transport=udp;rate=0;local=127.0.0.1:" + std::to_string(port) +
                                    ";remote=127.0.0.1:" + std::to_string(controller.Port()) + ";" +
                                    (learn ? "learn=strip.1.fader" : "add=cc:1:7 strip.1.fader"));
        device.Start();
        {
            SkippingTicker ticker([&] { return device.Tick(); });
            host.ticker = &ticker;
            ASSERT_TRUE(Eventually([&] { return ticker.Sleeping(); })) << "no controller";
            blocker.reset();
            ASSERT_TRUE(Eventually([&] { return connected == 1; }));
            std::map<int, int> cc;
            if (learn) {
                EXPECT_TRUE(ticker.Sleeping()) << "nothing to show yet";
                EXPECT_EQ(device.Tick(), mirvasdk::kit::TickResult::kIdle);
                controller.SendTo(port, {0xB0, 7, 10});
            }
            ASSERT_TRUE(ReceiveUntil(controller, cc, [&] { return cc[7] == 95; })) << "the host's 0.75";
            host.SetHostFader(0, 0.5f); // no report: the ticks poll it
            ASSERT_TRUE(ReceiveUntil(controller, cc, [&] { return cc[7] == 64; }));
            EXPECT_FALSE(ticker.Sleeping());
            device.Stop(); // no call reaches the ticker after this
            host.ticker = nullptr;
        }
    }
}

} // namespace
} // namespace zormiditest

// The RtMidi transport on real MIDI ports: a private JACK server stands in for the machine's
// MIDI system, and a unit's ports are offered on it as a controller's driver would.

#include "JackMidiPort.h"
#include "JackServer.h"
#include "RtMidiTransport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace zormackietest {
namespace {

using namespace std::chrono_literals;
using zormidi::RtMidiTransport;
using Bytes = std::vector<std::uint8_t>;

template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds timeout = 5000ms)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(RtMidiOnJackTest, AUnitIsFoundTalksBothWaysAndIsMissedWhenItGoes)
{
    if (::access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has an ALSA sequencer, which is looked in first";
    JackServer server;
    std::string why;
    ASSERT_TRUE(server.Start(why)) << why;

    RtMidiTransport transport("EmuUnit", "EmuUnit");
    std::mutex mutex;
    std::condition_variable cv;
    Bytes received;
    const auto handler = [&](const std::uint8_t* data, std::size_t size) {
        std::lock_guard lock(mutex);
        received.insert(received.end(), data, data + size);
        cv.notify_all();
    };
    std::string reason;
    EXPECT_FALSE(transport.Open(handler, reason));
    EXPECT_EQ(reason, "no MIDI port named \"EmuUnit\" (no ALSA sequencer, /dev/snd/seq)");

    auto unit = std::make_unique<JackMidiPort>("EmuUnit");
    std::string none;
    const std::vector<std::string> ports = RtMidiTransport::AvailablePorts(none);
    EXPECT_NE(std::find(ports.begin(), ports.end(), "EmuUnit:EmuUnit"), ports.end()) << ::testing::PrintToString(ports);
    ASSERT_TRUE(transport.Open(handler, reason)) << reason;
    EXPECT_EQ(transport.Describe(), "MIDI port \"EmuUnit\" on JACK");
    EXPECT_TRUE(transport.StillThere());

    // A key from the unit; a lamp and a display text (system exclusive) to it.
    unit->Send({0x90, 0x5E, 0x7F});
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(cv.wait_for(lock, 5s, [&] { return received.size() >= 3; }));
        EXPECT_EQ(received, (Bytes{0x90, 0x5E, 0x7F}));
    }
    const Bytes feedback = {0x90, 0x5E, 0x7F, 0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 0x00, 'H', 'i', 0xF7};
    transport.Send(feedback.data(), feedback.size());
    Bytes got;
    ASSERT_TRUE(Eventually([&] {
        const Bytes more = unit->Take(50ms);
        got.insert(got.end(), more.begin(), more.end());
        return got.size() >= feedback.size();
    }));
    EXPECT_EQ(got, feedback);

    // The controller is unplugged: the unit is missed.
    unit.reset();
    EXPECT_TRUE(Eventually([&] { return !transport.StillThere(); }));
    transport.Close();
    const std::uint8_t lamp[] = {0x90, 0x5E, 0x00};
    transport.Send(lamp, sizeof lamp); // closed: nothing, no crash
}

} // namespace
} // namespace zormackietest

// The surface's own MIDI ports on a private JACK server: which port a name takes when another
// program offers "Mackie Control" software ports beside a device's, one client for both
// directions, and the pacing each kind of port gets.

#include "JackMidiPort.h"
#include "MackieDevice.h"
#include "MidiPortChoice.h"
#include "JackMidiTransport.h"
#include "MidiPortTransport.h"

#include "Eventually.h"
#include "LockedHost.h"
#include "../support/JackServer.h"

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zormackietest {
namespace {

using namespace std::chrono_literals;
using zortest::JackServer;

TEST(MidiPortChoiceTest, AnExactNameOrADevicePortNeverAnotherProgramsByPart)
{
    using zormidi::MidiPortChoice;
    using zormidi::MidiPortInfo;
    const std::vector<MidiPortInfo> ports = {
        {"Midi Through:Midi Through Port-0", {"14:0"}, false, false},
        {"OtherDaw:mackie control out", {}, false, false},
        {"zor surface host Mackie:out", {}, false, true},
        {"system:midi_capture_2", {"alsa_pcm:X-Touch/midi_capture_1"}, true, false},
        {"X-Touch:X-Touch MIDI 1", {"20:0"}, true, false},
        {"X-Touch:X-Touch", {}, true, false},
    };
    struct Case {
        const char* wanted;
        int index;
        const char* skipped;
    } cases[] = {
        {"Mackie", -1, "\"OtherDaw:mackie control out\""},      // a DAW's ports by part: never
        {"OtherDaw:mackie control out", 1, ""},                 // by their exact name: yes
        {"x-touch", 3, ""},                                     // a device by part (an alias), case ignored
        {"X-Touch", 5, ""},                                     // exactly, before the ports that contain it
        {"X-Touch MIDI 1", 4, ""},                              // the port's part without the client
        {"20:0", 4, ""},                                        // the sequencer's address
        {"zor surface host Mackie:out", -1, ""},                // our own: never
        {"Midi Through", -1, "\"Midi Through:Midi Through Port-0\""},
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        std::string skipped;
        EXPECT_EQ(MidiPortChoice::Choose(ports, c.wanted, skipped), c.index) << c.wanted;
        EXPECT_EQ(skipped, c.skipped) << c.wanted;
    }
    EXPECT_EQ(MidiPortChoice::NotFound("Mackie", "\"OtherDaw:mackie control out\""),
              "no MIDI port named \"Mackie\"; left another program's software port \"OtherDaw:mackie control out\" "
              "alone (give its exact name to use it)");
}

TEST(MidiPortJackTest, WithoutAnyMidiSystemTheUnitWaitsAndSaysWhy)
{
    if (::access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    if (zormidi::JackMidiTransport::ServerRuns())
        GTEST_SKIP() << "a JACK server runs";
    zormidi::MidiPortTransport transport("Mackie", "Mackie", "zor surface host test");
    std::string reason;
    EXPECT_FALSE(transport.Open(nullptr, reason));
    EXPECT_EQ(reason, "no JACK server (no ALSA sequencer, /dev/snd/seq)");
    EXPECT_FALSE(transport.StillThere());
    const std::uint8_t lamp[] = {0x90, 0x5E, 0x7F};
    transport.Send(lamp, sizeof lamp); // not open: nothing, no crash
    EXPECT_EQ(transport.Describe(), "MIDI port \"Mackie\"");
    std::string why;
    EXPECT_TRUE(zormidi::MidiPortTransport::AvailablePorts(why).empty());
    EXPECT_EQ(why, "no ALSA sequencer, /dev/snd/seq; no JACK server");
}

// A program's ports on clients of their own, found by the port's name, both ways; then the
// program goes and the unit is missed.
TEST(MidiPortJackTest, AUnitIsFoundTalksBothWaysAndIsMissedWhenItGoes)
{
    if (::access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has an ALSA sequencer, which is looked in first";
    JackServer server;
    std::string why;
    ASSERT_TRUE(server.Start(why)) << why;

    zormidi::MidiPortTransport transport("EmuUnit", "EmuUnit", "zor surface host test");
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::uint8_t> received;
    const auto handler = [&](const std::uint8_t* data, std::size_t size) {
        std::lock_guard lock(mutex);
        received.insert(received.end(), data, data + size);
        cv.notify_all();
    };
    std::string reason;
    EXPECT_FALSE(transport.Open(handler, reason));
    EXPECT_EQ(reason, "no MIDI port named \"EmuUnit\" (no ALSA sequencer, /dev/snd/seq)");

    auto unit = std::make_unique<JackMidiPort>("EmuUnit");
    ASSERT_TRUE(unit->Ok());
    std::string none;
    const std::vector<std::string> ports = zormidi::MidiPortTransport::AvailablePorts(none);
    EXPECT_NE(std::find(ports.begin(), ports.end(), "EmuUnit:EmuUnit"), ports.end()) << ::testing::PrintToString(ports);
    ASSERT_TRUE(transport.Open(handler, reason)) << reason;
    EXPECT_EQ(transport.Describe(), "MIDI ports \"EmuUnit:EmuUnit\" (in) and \"EmuUnit-01:EmuUnit\" (out), software, "
                                    "on JACK as \"zor surface host test\"");
    EXPECT_TRUE(transport.StillThere());

    // A key from the unit; a lamp and a display text (system exclusive) to it.
    unit->Send({0x90, 0x5E, 0x7F});
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(cv.wait_for(lock, 5s, [&] { return received.size() >= 3; }));
        EXPECT_EQ(received, (std::vector<std::uint8_t>{0x90, 0x5E, 0x7F}));
    }
    const std::vector<std::uint8_t> feedback = {0x90, 0x5E, 0x7F, 0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 0x00, 'H', 'i', 0xF7};
    transport.Send(feedback.data(), feedback.size());
    std::vector<std::uint8_t> got;
    ASSERT_TRUE(Eventually([&] {
        const std::vector<std::uint8_t> more = unit->Take(50ms);
        got.insert(got.end(), more.begin(), more.end());
        return got.size() >= feedback.size();
    }));
    EXPECT_EQ(got, feedback);

    // The program ends: the unit is missed.
    unit.reset();
    EXPECT_TRUE(Eventually([&] { return !transport.StillThere(); }));
    transport.Close();
    const std::uint8_t lamp[] = {0x90, 0x5E, 0x00};
    transport.Send(lamp, sizeof lamp); // closed: nothing, no crash
}

TEST(MidiPortJackTest, TheSurfaceTakesTheDeviceNotAnotherProgramsMackiePortsWithOneClient)
{
    if (::access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has an ALSA sequencer, which is looked in first";
    JackServer server;
    std::string why;
    ASSERT_TRUE(server.Start(why)) << why;

    // Another program's "Mackie Control" ports, before any unit is there.
    JackMidiPort decoy("OtherDaw", "Mackie Control", false);
    ASSERT_TRUE(decoy.Ok());
    // Lives on: the sanitizer's lock-order check sees a later test's mutexes at a freed
    // host's address as the same ones (std::mutex is never destroyed for it).
    static LockedHost host;
    std::mutex mutex;
    std::vector<std::string> lines;
    zormackie::MackieDevice device(host, nullptr, [&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    const auto said = [&](const std::string& text) {
        std::lock_guard lock(mutex);
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    device.Core().ApplySettings("order=main;main.port=Mackie");
    device.Start();
    ASSERT_TRUE(Eventually([&] {
        return said("Mackie surface main unit: waiting for MIDI port \"Mackie\" (no MIDI port named \"Mackie\"; left "
                    "another program's software port \"OtherDaw:Mackie Control out\" alone");
    })) << ::testing::PrintToString(lines);

    // The device appears: it is taken, with one client for both directions, paced at DIN.
    JackMidiPort unit("EmuHw", "Mackie MCU", true);
    ASSERT_TRUE(unit.Ok());
    ASSERT_TRUE(Eventually([&] {
        return said("connected on MIDI ports \"EmuHw:Mackie MCU out\" (in) and \"EmuHw:Mackie MCU in\" (out), hardware, "
                    "on JACK as \"zor surface host Mackie\"; feedback paced at 3125 bytes/s");
    }, 8000ms)) << ::testing::PrintToString(lines);
    EXPECT_TRUE(device.Status()[0].find("connected on MIDI ports \"EmuHw:Mackie MCU out\"") != std::string::npos)
        << device.Status()[0];
    EXPECT_EQ(device.Core().GetPace(0), zormackie::MackieSettings::kDinBytesPerSecond);
    jack_client_t* look = jack_client_open("zortest-look", JackNoStartServer, nullptr);
    ASSERT_NE(look, nullptr);
    const char** ours = jack_get_ports(look, "^zor surface host", nullptr, 0);
    std::vector<std::string> names;
    for (const char** name = ours; name && *name; ++name)
        names.emplace_back(*name);
    jack_free(ours);
    jack_client_close(look);
    EXPECT_EQ(names, (std::vector<std::string>{"zor surface host Mackie:in", "zor surface host Mackie:out"}));

    // Both ways: the device query reached the unit, a key from it reaches the host.
    EXPECT_TRUE(Eventually([&] { return unit.Received() >= 7; }));
    EXPECT_EQ(decoy.Received(), 0u) << "nothing for the other program";
    unit.Send({0x90, 0x5E, 0x7F});
    EXPECT_TRUE(Eventually([&] { return host.With([](FakeMackieHost& h) { return !h.actions.empty(); }); }));
    device.Stop();
}

TEST(MidiPortJackTest, AProgramsPortGivenByItsExactNameIsTakenUnpaced)
{
    if (::access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has an ALSA sequencer, which is looked in first";
    JackServer server;
    std::string why;
    ASSERT_TRUE(server.Start(why)) << why;
    JackMidiPort bridge("Bridge", "unit", false);
    ASSERT_TRUE(bridge.Ok());
    zormidi::MidiPortTransport transport(bridge.OutName(), bridge.InName(), "zor surface host test");
    std::string reason;
    ASSERT_TRUE(transport.Open(nullptr, reason)) << reason;
    EXPECT_EQ(transport.CableBytesPerSecond(), 0u);
    EXPECT_EQ(transport.Describe(),
              "MIDI ports \"Bridge:unit out\" (in) and \"Bridge:unit in\" (out), software, on JACK as \"zor surface host test\"");
    const std::uint8_t lamp[] = {0x90, 0x5E, 0x7F, 0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 0x00, 'H', 'i', 0xF7};
    transport.Send(lamp, sizeof lamp);
    EXPECT_TRUE(Eventually([&] { return bridge.Received() == sizeof lamp; })) << bridge.Received();
    transport.Close();
}

} // namespace
} // namespace zormackietest

// The surface's own MIDI ports on a private JACK server: which port a name takes when another
// program offers "Mackie Control" software ports beside a device's, one client for both
// directions, and the pacing each kind of port gets.

#include "JackServer.h"
#include "MackieDevice.h"
#include "MidiPortChoice.h"
#include "MidiPortTransport.h"

#include "LockedHost.h"

#include <gtest/gtest.h>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace zormackietest {
namespace {

using namespace std::chrono_literals;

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

// Another program's client with an output and an input MIDI port; physical marks them as a
// device's (as JACK's hardware driver registers them). It counts what reaches its input.
class JackClient {
public:
    JackClient(const std::string& name, const std::string& ports, bool physical)
    {
        client_ = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (!client_)
            return;
        const unsigned long flags = physical ? JackPortIsPhysical | JackPortIsTerminal : 0;
        out_ = jack_port_register(client_, (ports + " out").c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput | flags, 0);
        in_ = jack_port_register(client_, (ports + " in").c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput | flags, 0);
        jack_set_process_callback(client_, &JackClient::Process, this);
        jack_activate(client_);
    }
    ~JackClient()
    {
        if (client_)
            jack_client_close(client_);
    }
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;
    bool Ok() const { return client_ && out_ && in_; }
    std::string OutName() const { return jack_port_name(out_); }
    std::string InName() const { return jack_port_name(in_); }
    std::size_t Received() const { return received_; }
    void SendKey() { key_ = true; }

private:
    static int Process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<JackClient*>(arg);
        void* in = jack_port_get_buffer(self->in_, frames);
        const std::uint32_t count = jack_midi_get_event_count(in);
        for (std::uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) == 0)
                self->received_ += event.size;
        }
        void* out = jack_port_get_buffer(self->out_, frames);
        jack_midi_clear_buffer(out);
        if (self->key_.exchange(false)) {
            const jack_midi_data_t play[3] = {0x90, 0x5E, 0x7F};
            jack_midi_event_write(out, 0, play, 3);
        }
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* out_ = nullptr;
    jack_port_t* in_ = nullptr;
    std::atomic<std::size_t> received_{0};
    std::atomic<bool> key_{false};
};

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
    };
    struct Case {
        const char* wanted;
        int index;
        const char* skipped;
    } cases[] = {
        {"Mackie", -1, "\"OtherDaw:mackie control out\""},      // a DAW's ports by part: never
        {"OtherDaw:mackie control out", 1, ""},                 // by their exact name: yes
        {"x-touch", 3, ""},                                     // a device by part (an alias), case ignored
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

TEST(MidiPortJackTest, TheSurfaceTakesTheDeviceNotAnotherProgramsMackiePortsWithOneClient)
{
    if (::access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has an ALSA sequencer, which is looked in first";
    JackServer server;
    std::string why;
    ASSERT_TRUE(server.Start(why)) << why;

    // Another program's "Mackie Control" ports, before any unit is there.
    JackClient decoy("OtherDaw", "Mackie Control", false);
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
    JackClient unit("EmuHw", "Mackie MCU", true);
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
    unit.SendKey();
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
    JackClient bridge("Bridge", "unit", false);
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

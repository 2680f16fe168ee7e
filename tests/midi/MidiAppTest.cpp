// zorrefapp with the generic MIDI surface, driven by an emulated controller over the loopback
// UDP transport (and once over a private JACK server): raw MIDI both ways, as a controller
// sends and receives it. The OSC surface changes the host from outside. Every wait is bounded;
// the fixture ends the application.

#include "JackMidiPort.h"
#include "UdpTestSocket.h"
#include "../support/AppFixture.h"
#include "../support/JackServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace zormiditest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zorapptest::FinalChannels;
using zorapptest::ReadFile;
using zormackietest::FreeUdpPort;
using zormackietest::UdpTestSocket;
using Bytes = std::vector<std::uint8_t>;

constexpr auto kWait = 15s; // generous: sanitizer builds start slowly

// An OSC message as a client sends it: integers (strip, send...) and a value.
Bytes Osc(const char* address, const std::vector<std::int32_t>& numbers, float value)
{
    Bytes m;
    auto text = [&](const std::string& s) {
        m.insert(m.end(), s.begin(), s.end());
        m.resize(m.size() + 4 - s.size() % 4, 0);
    };
    auto word = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            m.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    text(address);
    text("," + std::string(numbers.size(), 'i') + "f");
    for (std::int32_t number : numbers)
        word(static_cast<std::uint32_t>(number));
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    word(bits);
    return m;
}

// "/strip/<control>" with a strip number and a value.
Bytes Osc(const char* address, std::int32_t strip, float value) { return Osc(address, std::vector{strip}, value); }

// The controller's side: what the surface last sent to each note and controller.
class Controller {
public:
    virtual ~Controller() = default;
    virtual void Send(const Bytes& bytes) = 0;
    // Receives for up to the timeout, until the condition holds.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kWait)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            Feed(Receive(20ms));
        }
        return true;
    }
    int Note(int number) const { return Get(0x90, number); }
    int Cc(int number) const { return Get(0xB0, number); }

protected:
    virtual Bytes Receive(std::chrono::milliseconds timeout) = 0;

private:
    int Get(int kind, int number) const
    {
        const auto it = last_.find(kind * 128 + number);
        return it == last_.end() ? -1 : it->second;
    }
    void Feed(const Bytes& bytes)
    {
        for (std::size_t i = 0; i + 2 < bytes.size() + 0; i += 3)
            if ((bytes[i] & 0xF0) == 0x90 || (bytes[i] & 0xF0) == 0xB0)
                last_[(bytes[i] & 0xF0) * 128 + bytes[i + 1]] = bytes[i + 2];
    }
    std::map<int, int> last_;
};

class UdpController : public Controller {
public:
    std::uint16_t Port() const { return socket_.Port(); }
    void Connect(std::uint16_t surfacePort) { surfacePort_ = surfacePort; }
    void Send(const Bytes& bytes) override { socket_.SendTo(surfacePort_, bytes); }

protected:
    Bytes Receive(std::chrono::milliseconds timeout) override { return socket_.Receive(timeout); }

private:
    UdpTestSocket socket_;
    std::uint16_t surfacePort_ = 0;
};

class JackController : public Controller {
public:
    explicit JackController(const std::string& name) : port_(name) {}
    void Send(const Bytes& bytes) override { port_.Send(bytes); }

protected:
    Bytes Receive(std::chrono::milliseconds timeout) override { return port_.Take(timeout); }

private:
    zormackietest::JackMidiPort port_;
};

class MidiAppTest : public zorapptest::AppFixture {
protected:
    MidiAppTest() : AppFixture("zormidi-app") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AppFixture::SetUp());
        // A folder of its own: the two surfaces and the shipped maps.
        ASSERT_NO_FATAL_FAILURE(UsePluginFolder({"midi.mcsrf", "osc.mcsrf", "midi-maps"}));
        fs::create_directories(dir_ / "config" / "zormidisurface" / "maps");
    }

    // The transport part of the settings for a controller on UDP (on the surface's port given,
    // or one free now).
    std::string UdpSettings(UdpController& controller, std::uint16_t surfacePort = 0)
    {
        if (surfacePort == 0)
            surfacePort = FreeUdpPort();
        controller.Connect(surfacePort);
        return "transport=udp;rate=0;local=127.0.0.1:" + std::to_string(surfacePort) +
               ";remote=127.0.0.1:" + std::to_string(controller.Port());
    }
    void StartApp(const std::vector<std::string>& settings, const std::vector<std::string>& extra = {})
    {
        oscPort_ = FreeUdpPort();
        // The user's configuration folder, for their own maps.
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        std::vector<std::string> args = {"--osc-port", std::to_string(oscPort_), "--activate", "zor.midi.surface"};
        for (const std::string& text : settings) {
            args.push_back("--device-settings");
            args.push_back("zor.midi.surface=" + text);
        }
        args.insert(args.end(), extra.begin(), extra.end());
        LaunchApp(args);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void OscSend(const Bytes& message) { osc_.SendTo(static_cast<std::uint16_t>(oscPort_), message); }

    // Learn a CC for channel 3's fader, move it; the host's fader moves the control's motor;
    // the mute LED follows the host; banking moves the strips on.
    void LearnFollowAndBank(Controller& controller)
    {
        // Connected: the surface shows every LED once.
        ASSERT_TRUE(controller.WaitFor([&] { return controller.Note(16) == 0; })) << AppOutput();
        controller.Send({0xB0, 20, 64}); // learned for strip.3.fader
        ASSERT_TRUE(controller.WaitFor([&] { return controller.Cc(20) == 95; })) << "the host's 0.75\n" << AppOutput();
        controller.Send({0xB0, 20, 127});
        OscSend(Osc("/strip/fader", 2, 0.25f)); // another strip from outside: ours stays
        OscSend(Osc("/strip/mute", 1, 1.0f));
        ASSERT_TRUE(controller.WaitFor([&] { return controller.Note(16) == 127; })) << AppOutput();
        OscSend(Osc("/strip/fader", 3, 0.5f));
        ASSERT_TRUE(controller.WaitFor([&] { return controller.Cc(20) == 64; })) << AppOutput();
        controller.Send({0xB0, 20, 127});
        // Bank right (four strips a bank): strip 1 is channel 5, whose mute is off.
        controller.Send({0xB0, 100, 127, 0xB0, 100, 0});
        ASSERT_TRUE(controller.WaitFor([&] { return controller.Note(16) == 0; })) << AppOutput();
        controller.Send({0xB0, 0, 0}); // channel 5's fader down
        controller.Send({0x90, 16, 127}); // channel 5's mute on
        ASSERT_TRUE(controller.WaitFor([&] { return controller.Note(16) == 127; })) << AppOutput();
    }
    void CheckLearnFollowAndBank(const std::string& output)
    {
        const auto channels = FinalChannels(output);
        ASSERT_EQ(channels.size(), 9u) << output;
        EXPECT_EQ(channels.at(103).fader, 1.0) << output;
        EXPECT_EQ(channels.at(102).fader, 0.25) << output;
        EXPECT_EQ(channels.at(101).mute, 1);
        EXPECT_EQ(channels.at(105).fader, 0.0);
        EXPECT_EQ(channels.at(105).mute, 1);
    }
    static constexpr const char* kBindings =
        "bank=4;learn=strip.3.fader;add=note:1:16 strip.1.mute;add=cc:1:100 bank.right;add=cc:1:0 strip.1.fader";

    UdpTestSocket osc_;
};

TEST_F(MidiAppTest, LearnedControlMovesTheHostAndFollowsIt)
{
    UdpController controller;
    StartApp({UdpSettings(controller) + ";" + kBindings});
    LearnFollowAndBank(controller);
    const std::string output = StopApp();
    CheckLearnFollowAndBank(output);
    EXPECT_NE(output.find("MIDI surface: connected on UDP"), std::string::npos) << output;
}

// In a process of its own, the surface's ticks idle while its port is not there; the
// controller that connects then learns and follows as in process.
TEST_F(MidiAppTest, AControllerConnectingLateToTheSurfaceInItsOwnProcessLearnsAndFollows)
{
    UdpController controller;
    auto blocker = std::make_unique<UdpTestSocket>(); // holds the surface's port
    StartApp({UdpSettings(controller, blocker->Port()) + ";" + kBindings}, {"--isolate", "zor.midi.surface"});
    ASSERT_TRUE(zorapptest::WaitFor([&] { return AppOutput().find("MIDI surface: waiting for UDP") != std::string::npos; }))
        << AppOutput();
    blocker.reset();
    LearnFollowAndBank(controller);
    const std::string output = StopApp();
    CheckLearnFollowAndBank(output);
    EXPECT_NE(output.find("MIDI surface: connected on UDP"), std::string::npos) << output;
    const std::string saved = ReadFile(dir_ / "prefs" / "ControlSurface" / "ControlSurfaceSettings.xml");
    EXPECT_NE(saved.find("<key>RunInOwnProcess</key>"), std::string::npos) << saved;
}

// Pan and sends are the application's components, found by name: a knob moves strip 2's pan;
// a send's on/off key lights as the host switches the send, and switches it back.
TEST_F(MidiAppTest, PanAndSendTargetsReachTheHostsComponents)
{
    UdpController controller;
    StartApp({UdpSettings(controller) + ";add=cc:1:30 strip.2.pan;add=note:1:40 strip.2.send.1.on"});
    ASSERT_TRUE(controller.WaitFor([&] { return controller.Note(40) == 0 && controller.Cc(30) == 64; })) << AppOutput();
    controller.Send({0xB0, 30, 0}); // full left
    OscSend(Osc("/strip/send/enable", {2, 1}, 1.0f));
    ASSERT_TRUE(controller.WaitFor([&] { return controller.Note(40) == 127; })) << AppOutput();
    controller.Send({0x90, 40, 127, 0x90, 40, 0});
    ASSERT_TRUE(controller.WaitFor([&] { return controller.Note(40) == 0; })) << AppOutput();
    const std::string output = StopApp();
    EXPECT_NE(output.find("channel 102 \"Dialog 2\" fader 0.750 mute 0 solo 0 rec 0 pan 0.000 send1 0.000 off"),
              std::string::npos)
        << output;
}

TEST_F(MidiAppTest, ControllerOnAJackMidiPortLearnsAndFollows)
{
    if (::access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has an ALSA sequencer, which is looked in first";
    zortest::JackServer server; // its name is in the environment the application inherits
    std::string why;
    ASSERT_TRUE(server.Start(why)) << why;
    JackController controller("EmuCtl");
    StartApp({std::string("rate=0;port=EmuCtl;") + kBindings});
    LearnFollowAndBank(controller);
    const std::string output = StopApp();
    CheckLearnFollowAndBank(output);
    // One client for both directions, on the port named, and said which.
    EXPECT_NE(output.find("MIDI surface: connected on MIDI ports \"EmuCtl:EmuCtl\" (in)"), std::string::npos) << output;
    EXPECT_NE(output.find("on JACK as \"zor surface host MIDI\""), std::string::npos) << output;
}

TEST_F(MidiAppTest, AShippedMapDrivesTheTransportAndADamagedMapIsRefused)
{
    std::ofstream(dir_ / "config" / "zormidisurface" / "maps" / "broken.xml")
        << "<midimap version='1'><binding source='cc:1:41' target='transport.fly'/></midimap>";
    UdpController controller;
    StartApp({UdpSettings(controller) + ";map=korg-nanokontrol2", "map=broken;add=note:1:60 button.1"},
             {"--assign-button", "user1=file.save"});
    // The nanoKONTROL2's play button (CC 41) plays; its LED follows the host's play state.
    ASSERT_TRUE(controller.WaitFor([&] { return controller.Cc(41) == 0 && controller.Cc(42) == 127; })) << AppOutput();
    controller.Send({0xB0, 41, 127, 0xB0, 41, 0});
    ASSERT_TRUE(controller.WaitFor([&] { return controller.Cc(41) == 127 && controller.Cc(42) == 0; })) << AppOutput();
    controller.Send({0xB0, 0, 0}); // fader 1 picks up at the host's value, not here
    // A user button: the command the application's button assignment bound to it.
    controller.Send({0x90, 60, 127, 0x90, 60, 0});
    controller.Send({0xB0, 42, 127, 0xB0, 42, 0});
    ASSERT_TRUE(controller.WaitFor([&] { return controller.Cc(42) == 127; })) << AppOutput();
    const std::string output = StopApp();
    EXPECT_NE(output.find("last command: file.save"), std::string::npos) << output;
    EXPECT_NE(output.find("MIDI surface settings: map \"broken\" (" +
                          (dir_ / "config" / "zormidisurface" / "maps" / "broken.xml").string() +
                          "): binding 1: \"transport.fly\" is not a target"),
              std::string::npos)
        << output;
    EXPECT_NE(FinalChannels(output).at(101).fader, 0.0);
    // The user's map is read, never written.
    EXPECT_EQ(ReadFile(dir_ / "config" / "zormidisurface" / "maps" / "broken.xml"),
              "<midimap version='1'><binding source='cc:1:41' target='transport.fly'/></midimap>");
}

} // namespace
} // namespace zormiditest

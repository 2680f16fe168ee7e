// zorrefapp with the Mackie surface, driven by emulated units over the loopback UDP
// transport, as a controller would drive it over MIDI. The OSC surface (on a port of its
// own) moves a host fader from outside. Every wait is bounded; the fixture ends the app.

#include "EmulatedUnit.h"
#include "JackMidiPort.h"
#include "UdpTestSocket.h"
#include "../support/AppFixture.h"
#include "../support/JackServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>

namespace zormackietest {
namespace {

namespace fs = std::filesystem;
namespace mcu = zormackie::mcu;
using namespace std::chrono_literals;
using zorapptest::ReadFile;
using zortest::JackServer;

constexpr auto kWait = 15s; // generous: sanitizer builds start slowly

// One unit at the far end of a UDP transport; answers the handshake as it comes.
class UdpUnit {
public:
    explicit UdpUnit(std::uint8_t model) : unit(model) {}

    std::uint16_t Port() const { return socket_.Port(); }
    void Connect(std::uint16_t surfacePort) { surfacePort_ = surfacePort; }

    void Send(const Bytes& bytes) { socket_.SendTo(surfacePort_, bytes); }
    // Receives and answers for up to the timeout, until the condition holds.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kWait)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            Pump(20ms);
        }
        return true;
    }
    void Pump(std::chrono::milliseconds timeout)
    {
        const Bytes bytes = socket_.Receive(timeout);
        if (!bytes.empty())
            unit.Feed(bytes);
        for (const Bytes& answer : unit.outbox)
            Send(answer);
        unit.outbox.clear();
    }

    EmulatedUnit unit;

private:
    UdpTestSocket socket_;
    std::uint16_t surfacePort_ = 0;
};

// One unit on JACK MIDI ports, as a controller's driver offers them; answers the handshake.
class JackUnit {
public:
    JackUnit(const std::string& portName, std::uint8_t model) : unit(model), port_(portName) {}

    void Send(const Bytes& bytes) { port_.Send(bytes); }
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kWait)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            const Bytes bytes = port_.Take(20ms);
            if (!bytes.empty())
                unit.Feed(bytes);
            for (const Bytes& answer : unit.outbox)
                Send(answer);
            unit.outbox.clear();
        }
        return true;
    }

    EmulatedUnit unit;

private:
    JackMidiPort port_;
};

// The 14-bit position of a fader value, as the surface sends it.
int Wire(float value)
{
    return mcu::FaderToWire(value);
}

std::vector<std::uint8_t> OscFader(std::int32_t strip, float value)
{
    std::vector<std::uint8_t> m;
    auto text = [&](const char* s) {
        const std::size_t n = std::strlen(s);
        m.insert(m.end(), s, s + n);
        m.resize(m.size() + 4 - n % 4, 0);
    };
    auto word = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            m.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    text("/strip/fader");
    text(",if");
    word(static_cast<std::uint32_t>(strip));
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    word(bits);
    return m;
}

// The faders of the final state the application prints: channel id -> value.
std::map<int, double> Faders(const std::string& output)
{
    std::map<int, double> faders;
    for (const auto& [id, channel] : zorapptest::FinalChannels(output))
        faders[id] = channel.fader;
    return faders;
}

class MackieAppTest : public zorapptest::AppFixture {
protected:
    MackieAppTest() : AppFixture("zormackie-test") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AppFixture::SetUp());
        // A folder of its own: the two surfaces only.
        ASSERT_NO_FATAL_FAILURE(UsePluginFolder({"mackie.mcsrf", "osc.mcsrf"}));
    }

    // Starts the application with the surface's units on UDP: each unit's (name, emulator).
    void StartApp(const std::vector<std::pair<std::string, UdpUnit*>>& units, const std::vector<std::string>& extra = {})
    {
        std::string settings = "rate=0;order=";
        for (std::size_t i = 0; i < units.size(); ++i)
            settings += (i ? "," : "") + units[i].first;
        for (const auto& [name, unit] : units) {
            const std::uint16_t surfacePort = FreeUdpPort();
            unit->Connect(surfacePort);
            settings += ";" + name + ".transport=udp;" + name + ".local=127.0.0.1:" + std::to_string(surfacePort) +
                        ";" + name + ".remote=127.0.0.1:" + std::to_string(unit->Port());
        }
        StartAppWithSettings(settings + extraSettings_, extra);
    }
    void StartAppWithSettings(const std::string& settings, const std::vector<std::string>& extra = {})
    {
        oscPort_ = FreeUdpPort();
        std::vector<std::string> args = {"--osc-port", std::to_string(oscPort_), "--activate", "zor.mackie.surface",
                                         "--device-settings", "zor.mackie.surface=" + settings};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_NO_FATAL_FAILURE(LaunchApp(args));
    }

    std::string extraSettings_; // appended to the surface's settings by StartApp
};

TEST_F(MackieAppTest, MainUnitDrivesTheProjectAndFollowsIt)
{
    const fs::path buttons = dir_ / "buttons.xml";
    std::ofstream(buttons) << "<?xml version='1.0'?>\n\n<controlsurfacebuttonconfig>\n"
                              "<button buttonid='f1' name='F1' command='edit.undo'/>\n</controlsurfacebuttonconfig>";
    UdpUnit main(mcu::kModelMain);
    StartApp({{"main", &main}}, {"--button-file", buttons.string(), "--assign-button", "zoom=view.zoomIn"});
    EmulatedUnit& unit = main.unit;

    ASSERT_TRUE(main.WaitFor([&] { return unit.handshakeOk; })) << AppOutput();
    ASSERT_TRUE(main.WaitFor([&] { return unit.Cell(0, 0) == "Dialg1" && unit.Cell(0, 2) == "Ambinc"; }))
        << unit.lcd << "\n" << AppOutput();
    ASSERT_TRUE(main.WaitFor([&] { return unit.faders[2] == Wire(0.75f) && unit.lamps[mcu::kStop] == 0x7F; }));

    // Play lights Play.
    main.Send(EmulatedUnit::Press(mcu::kPlay));
    main.Send(EmulatedUnit::Release(mcu::kPlay));
    ASSERT_TRUE(main.WaitFor([&] { return unit.lamps[mcu::kPlay] == 0x7F && unit.lamps[mcu::kStop] == 0; }));
    ASSERT_TRUE(main.WaitFor([&] { return unit.TimeText().rfind(" 00.00.", 0) == 0; })) << unit.TimeText();

    // Fader 3 moves channel 3; the host's own fader change moves the motor of strip 2.
    main.Send(EmulatedUnit::Press(mcu::kFaderTouch + 2));
    main.Send(EmulatedUnit::Fader(2, 8192));
    main.Send(EmulatedUnit::Release(mcu::kFaderTouch + 2));
    UdpTestSocket osc;
    osc.SendTo(static_cast<std::uint16_t>(oscPort_), OscFader(2, 0.25f));
    ASSERT_TRUE(main.WaitFor([&] { return unit.faders[1] == Wire(0.25f); })) << unit.faders[1];
    ASSERT_TRUE(main.WaitFor([&] { return unit.faders[2] == Wire(8192 / 16383.f); })) << unit.faders[2];

    // Banking by one channel shifts names and faders.
    main.Send(EmulatedUnit::Press(mcu::kChannelRight));
    ASSERT_TRUE(main.WaitFor([&] { return unit.Cell(0, 0) == "Dialg2" && unit.faders[0] == Wire(0.25f); }))
        << unit.lcd;
    ASSERT_TRUE(main.WaitFor([&] { return unit.Cell(0, 7) == "      "; })) << unit.lcd;

    // F1 runs the command bound in the button file.
    main.Send(EmulatedUnit::Press(mcu::kF1));
    main.Send(EmulatedUnit::Release(mcu::kF1));
    main.Send(EmulatedUnit::Press(mcu::kStop));
    ASSERT_TRUE(main.WaitFor([&] { return unit.lamps[mcu::kStop] == 0x7F; }));

    const std::string output = StopApp();
    const auto faders = Faders(output);
    EXPECT_NEAR(faders.at(103), 0.5, 0.001) << output;
    EXPECT_NEAR(faders.at(102), 0.25, 0.001) << output;
    EXPECT_NE(output.find("last command: edit.undo"), std::string::npos) << output;
    EXPECT_NE(output.find("Mackie surface main unit: connected on UDP"), std::string::npos) << output;
    // Written back with the OSC surface's buttons beside the Mackie surface's, the binding
    // made on the command line included although the OSC surface comes first.
    const std::string saved = ReadFile(buttons);
    EXPECT_NE(saved.find("buttonid='f1' name='F1' command='edit.undo'"), std::string::npos) << saved;
    EXPECT_NE(saved.find("buttonid='zoom' name='Zoom' command='view.zoomIn'"), std::string::npos) << saved;
}

// In a process of its own, with no unit to serve, the surface's ticks say idle and stop
// crossing; a unit that answers after a long silence gets its handshake and everything shown.
TEST_F(MackieAppTest, AUnitAnsweringLateReachesTheSurfaceInItsOwnProcess)
{
    UdpUnit main(mcu::kModelMain);
    EmulatedUnit& unit = main.unit;
    unit.answerQueries = false;
    StartApp({{"main", &main}}, {"--isolate", "zor.mackie.surface"});
    // Asked for, and asked again on the keep-alive's rhythm while the ticks idle.
    ASSERT_TRUE(main.WaitFor([&] { return unit.deviceQueries >= 3; })) << AppOutput();
    EXPECT_FALSE(unit.handshakeOk);

    unit.answerQueries = true;
    ASSERT_TRUE(main.WaitFor([&] { return unit.handshakeOk; })) << AppOutput();
    ASSERT_TRUE(main.WaitFor([&] { return unit.Cell(0, 0) == "Dialg1" && unit.Cell(0, 2) == "Ambinc"; }))
        << unit.lcd << "\n" << AppOutput();
    ASSERT_TRUE(main.WaitFor([&] { return unit.faders[2] == Wire(0.75f) && unit.lamps[mcu::kStop] == 0x7F; }));
    main.Send(EmulatedUnit::Press(mcu::kPlay));
    main.Send(EmulatedUnit::Release(mcu::kPlay));
    ASSERT_TRUE(main.WaitFor([&] { return unit.lamps[mcu::kPlay] == 0x7F; })) << AppOutput();
    // The keep-alive goes on now that the unit is there.
    const int queries = unit.deviceQueries;
    EXPECT_TRUE(main.WaitFor([&] { return unit.deviceQueries > queries; }));
    const std::string output = StopApp();
    EXPECT_NE(output.find("Mackie surface main unit: connected on UDP"), std::string::npos) << output;
    const std::string saved = ReadFile(dir_ / "prefs" / "ControlSurface" / "ControlSurfaceSettings.xml");
    EXPECT_NE(saved.find("<key>RunInOwnProcess</key>"), std::string::npos) << saved;
}

// A key profile binding runs its host command, through the settings text the application
// gives the surface; the key's own job (Play) is replaced.
TEST_F(MackieAppTest, AKeyProfileBindingRunsItsCommand)
{
    UdpUnit main(mcu::kModelMain);
    extraSettings_ = ";key.shift+play=command:marker.add";
    StartApp({{"main", &main}});
    EmulatedUnit& unit = main.unit;
    ASSERT_TRUE(main.WaitFor([&] { return unit.handshakeOk && unit.lamps[mcu::kStop] == 0x7F; })) << AppOutput();
    main.Send(EmulatedUnit::Press(0x46)); // Shift
    main.Send(EmulatedUnit::Press(mcu::kPlay));
    main.Send(EmulatedUnit::Release(mcu::kPlay));
    main.Send(EmulatedUnit::Release(0x46));
    main.Send(EmulatedUnit::Press(mcu::kStop)); // a round trip, so that the command is in
    ASSERT_TRUE(main.WaitFor([&] { return unit.lamps[mcu::kStop] == 0x7F; }));
    const std::string output = StopApp();
    EXPECT_NE(output.find("last command: marker.add"), std::string::npos) << output;
    EXPECT_EQ(output.find("PLAY"), std::string::npos) << "Shift+Play did not play: " << output;
}

// The same unit on a real MIDI port through JACK: a private JACK server stands in for the
// machine's MIDI system, as on a machine with a controller on JACK and no ALSA sequencer.
TEST_F(MackieAppTest, AUnitOnAJackMidiPortDrivesTheProject)
{
    if (::access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has an ALSA sequencer, which is looked in first";
    JackServer server; // its name is in the environment the application inherits
    std::string why;
    ASSERT_TRUE(server.Start(why)) << why;
    JackUnit main("EmuUnit", mcu::kModelMain);
    StartAppWithSettings("rate=0;order=main;main.port=EmuUnit");
    EmulatedUnit& unit = main.unit;

    ASSERT_TRUE(main.WaitFor([&] { return unit.handshakeOk; })) << AppOutput();
    ASSERT_TRUE(main.WaitFor([&] { return unit.Cell(0, 0) == "Dialg1" && unit.lamps[mcu::kStop] == 0x7F; }))
        << unit.lcd << "\n" << AppOutput();
    main.Send(EmulatedUnit::Press(mcu::kPlay));
    main.Send(EmulatedUnit::Release(mcu::kPlay));
    ASSERT_TRUE(main.WaitFor([&] { return unit.lamps[mcu::kPlay] == 0x7F && unit.lamps[mcu::kStop] == 0; }));
    main.Send(EmulatedUnit::Press(mcu::kFaderTouch + 2));
    main.Send(EmulatedUnit::Fader(2, 8192));
    main.Send(EmulatedUnit::Release(mcu::kFaderTouch + 2));
    ASSERT_TRUE(main.WaitFor([&] { return unit.faders[2] == Wire(8192 / 16383.f); })) << unit.faders[2];

    const std::string output = StopApp();
    EXPECT_NEAR(Faders(output).at(103), 0.5, 0.001) << output;
    EXPECT_NE(output.find("Mackie surface main unit: connected on MIDI ports \"EmuUnit:EmuUnit\" (in) and \"EmuUnit-01:EmuUnit\" (out), software, on JACK"), std::string::npos)
        << output;
}

TEST_F(MackieAppTest, ExtenderToTheLeftTakesTheFirstStrips)
{
    UdpUnit extender(mcu::kModelExtender), main(mcu::kModelMain);
    StartApp({{"ext1", &extender}, {"main", &main}});
    ASSERT_TRUE(extender.WaitFor([&] { return extender.unit.handshakeOk && extender.unit.Cell(0, 7) == "RoomTn"; }))
        << extender.unit.lcd << AppOutput();
    // The main unit's strips are 9-16, past the project's eight channels: empty and down.
    ASSERT_TRUE(main.WaitFor([&] { return main.unit.handshakeOk && main.unit.Cell(0, 0) == "      " &&
                                          main.unit.faders[0] == 0 && main.unit.faders[8] == Wire(0.8f); }))
        << main.unit.lcd;
    extender.Send(EmulatedUnit::Fader(2, 0));
    main.Send(EmulatedUnit::Fader(2, 16383)); // no channel there: nothing moves
    main.Send(EmulatedUnit::Press(mcu::kPlay));
    ASSERT_TRUE(main.WaitFor([&] { return main.unit.lamps[mcu::kPlay] == 0x7F; }));
    const auto faders = Faders(StopApp());
    EXPECT_EQ(faders.at(103), 0.0);
    EXPECT_NEAR(faders.at(104), 0.75, 1e-6);
}

TEST_F(MackieAppTest, HostileBytesLeaveTheApplicationRunningAndSane)
{
    UdpUnit main(mcu::kModelMain);
    StartApp({{"main", &main}});
    ASSERT_TRUE(main.WaitFor([&] { return main.unit.handshakeOk; })) << AppOutput();

    std::mt19937 random(99);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 300; ++i) {
        Bytes noise(static_cast<std::size_t>(byte(random)) * 4 + 1);
        for (auto& b : noise)
            b = static_cast<std::uint8_t>(byte(random));
        main.Send(noise);
    }
    Bytes truncated = {0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 0x00};
    truncated.insert(truncated.end(), 3000, 'Z');
    main.Send(truncated);
    Bytes flood = {0xE0};
    for (int i = 0; i < 20000; ++i) {
        flood.push_back(static_cast<std::uint8_t>(i & 0x7F));
        flood.push_back(static_cast<std::uint8_t>((i >> 3) & 0x7F));
    }
    main.Send(flood);
    main.Send({0xF7});
    main.Send(EmulatedUnit::Press(mcu::kStop));
    main.Send(EmulatedUnit::Press(mcu::kPlay));
    ASSERT_TRUE(main.WaitFor([&] { return main.unit.lamps[mcu::kPlay] == 0x7F; })) << AppOutput();
    EXPECT_TRUE(app_.Running());
    const auto faders = Faders(StopApp());
    EXPECT_EQ(faders.size(), 9u);
    for (const auto& [id, value] : faders)
        EXPECT_TRUE(value >= 0.0 && value <= 1.0) << id;
}

// A grown session: pan, sends, flip and plug-in mode over the emulated unit, the rude-solo
// lamp, and a unit re-plugged mid-session refreshed at once.
TEST_F(MackieAppTest, VPotModesFlipAndARePluggedUnitOnAGrownSession)
{
    UdpUnit main(mcu::kModelMain), extender(mcu::kModelExtender);
    StartApp({{"main", &main}, {"ext1", &extender}}, {"--channels", "32"});
    EmulatedUnit& unit = main.unit;
    ASSERT_TRUE(main.WaitFor([&] { return unit.handshakeOk && unit.Cell(0, 0) == "Dialg1"; })) << AppOutput();
    // The extender to the right has channels 9-16 of the grown session.
    ASSERT_TRUE(extender.WaitFor([&] { return extender.unit.Cell(0, 0) == "Track9"; })) << extender.unit.lcd;

    // Pan: V-Pot 1 moves channel 1's Pan component, and its ring follows.
    main.Send(EmulatedUnit::Turn(mcu::kVPotTurn + 0, -20));
    ASSERT_TRUE(main.WaitFor([&] { return unit.rings[0] == mcu::RingValue(0, 4, true); })) << unit.rings[0];

    // Flip in Send: fader 2 is channel 2's send 1 level, its motor at the send's level.
    main.Send(EmulatedUnit::Press(mcu::kAssignSend));
    main.Send(EmulatedUnit::Press(mcu::kFlip));
    ASSERT_TRUE(main.WaitFor([&] { return unit.lamps[mcu::kFlip] == 0x7F && unit.faders[1] == 0; })) << unit.faders[1];
    main.Send(EmulatedUnit::Press(mcu::kVPotPush + 1)); // send on
    main.Send(EmulatedUnit::Press(mcu::kFaderTouch + 1));
    main.Send(EmulatedUnit::Fader(1, static_cast<std::uint16_t>(Wire(0.75f))));
    main.Send(EmulatedUnit::Release(mcu::kFaderTouch + 1));
    ASSERT_TRUE(main.WaitFor([&] { return unit.Cell(1, 1) == "0.75  "; })) << unit.lcd;
    main.Send(EmulatedUnit::Press(mcu::kFlip));

    // Plug-in: channel 1's components; its EQ opens with its parameters named.
    main.Send(EmulatedUnit::Press(mcu::kSelect + 0));
    main.Send(EmulatedUnit::Press(mcu::kAssignPlugin));
    ASSERT_TRUE(main.WaitFor([&] { return unit.Cell(0, 1) == "Pan   " && unit.Cell(0, 2) == "Send 1"; })) << unit.lcd;
    main.Send(EmulatedUnit::Press(mcu::kVPotPush + 0));
    ASSERT_TRUE(main.WaitFor([&] { return unit.Cell(0, 0) == mcu::StripLabel("Low Gain") && unit.Cell(1, 2) == "+0.0dB"; }))
        << unit.lcd;
    main.Send(EmulatedUnit::Turn(mcu::kVPotTurn + 2, 25));
    ASSERT_TRUE(main.WaitFor([&] { return unit.Cell(1, 2) == "+6.0dB"; })) << unit.lcd;

    // Solo: the rude-solo lamp.
    main.Send(EmulatedUnit::Press(mcu::kSolo + 3));
    ASSERT_TRUE(main.WaitFor([&] { return unit.lamps[mcu::kRudeSoloLed] == 0x7F; }));

    // Re-plugged: the unit forgets everything and starts its handshake itself.
    unit.lcd.assign(mcu::kLcdSize, '\0');
    unit.lamps.fill(0);
    unit.rings.fill(-1);
    Bytes hello = {0xF0, 0x00, 0x00, 0x66, mcu::kModelMain, mcu::kHostConnectionQuery};
    hello.insert(hello.end(), std::begin(EmulatedUnit::kSerial), std::end(EmulatedUnit::kSerial));
    hello.insert(hello.end(), std::begin(EmulatedUnit::kChallenge), std::end(EmulatedUnit::kChallenge));
    hello.push_back(0xF7);
    main.Send(hello);
    ASSERT_TRUE(main.WaitFor([&] {
        return unit.Cell(0, 0) == mcu::StripLabel("Low Gain") && unit.lamps[mcu::kRudeSoloLed] == 0x7F &&
               unit.lamps[mcu::kSolo + 3] == 0x7F && unit.rings[2] != -1;
    }, 2s)) << unit.lcd;

    const std::string output = StopApp();
    EXPECT_NE(output.find("channel 101 \"Dialog 1\" fader 0.750 mute 0 solo 0 rec 0 pan 0.300"), std::string::npos)
        << output;
    EXPECT_NE(output.find("channel 102 \"Dialog 2\" fader 0.750 mute 0 solo 0 rec 0 pan 0.500 send1 0.750 on"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("eq 0.500 0.500 0.750"), std::string::npos) << output;
    EXPECT_NE(output.find("channel 132 \"Track 32\""), std::string::npos) << output;
}

} // namespace
} // namespace zormackietest

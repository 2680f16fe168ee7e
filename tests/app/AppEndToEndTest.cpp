// zorrefapp driven by the real OSC tools from liblo-tools (oscsend, oscdump), on loopback.
// Both bind port 0 and the test learns the ports they got. Every wait is bounded; every
// process is ended by its ChildProcess.

#include "../support/AppFixture.h"
#include "OscScriptedClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>

namespace zorapptest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void SendRaw(int port, const void* data, std::size_t size)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(fd, data, size, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::close(fd);
}

class AppEndToEndTest : public AppFixture {
protected:
    AppEndToEndTest() : AppFixture("zorrefapp-test") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AppFixture::SetUp());
        ASSERT_TRUE(fs::exists(pluginDir_ / "osc.mcsrf"));
    }

    // A plug-in folder of its own: the OSC surface and the fixture module "good".
    void UseOscAndFixtureFolder()
    {
        ASSERT_NO_FATAL_FAILURE(UsePluginFolder());
        ASSERT_NO_FATAL_FAILURE(AddFixture("good"));
    }

    // Starts the application and an oscdump listener, and points the surface's feedback at
    // the listener; done once the surface reports its transport there.
    void StartAppWithListener(const std::vector<std::string>& extra)
    {
        ASSERT_NO_FATAL_FAILURE(StartListener());
        ASSERT_NO_FATAL_FAILURE(StartApp(extra));
        ASSERT_NO_FATAL_FAILURE(ConnectListener());
        // The surface answers from its own thread as soon as it listens; the application has
        // bound its buttons (button file, --assign-button) once its main loop prints status.
        ASSERT_NO_FATAL_FAILURE(WaitForStatus());
    }

    // The /position/smpte texts the listener received after the first occurrence of marker.
    std::vector<std::string> PositionsAfter(const std::string& marker) const
    {
        const std::string dump = Dump();
        std::vector<std::string> positions;
        std::size_t at = dump.find(marker);
        if (at == std::string::npos)
            return positions;
        const std::string key = "/position/smpte s \"";
        while ((at = dump.find(key, at)) != std::string::npos) {
            at += key.size();
            positions.push_back(dump.substr(at, 11));
        }
        return positions;
    }

};

TEST_F(AppEndToEndTest, PlayFaderAndHostilePacketsThroughRealOscTools)
{
    StartAppWithListener({"--osc-port", "auto", "--seconds", "120"});

    // Hostile traffic first: random bytes, an oversized datagram, wrong types, missing
    // arguments and strips far out of range. None may change anything.
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        std::vector<std::uint8_t> junk(4 + random() % 200);
        for (auto& b : junk)
            b = static_cast<std::uint8_t>(random());
        if (i % 2)
            junk[0] = '/';
        SendRaw(oscPort_, junk.data(), junk.size());
    }
    std::vector<std::uint8_t> huge(60000, 'x');
    huge[0] = '/';
    SendRaw(oscPort_, huge.data(), huge.size());
    OscSend({"/strip/fader", "ss", "one", "half"});
    OscSend({"/strip/fader", "if", "99999", "0.5"});
    OscSend({"/strip/fader", "if", "-3", "0.5"});
    OscSend({"/strip/fader", "i", "1"});
    OscSend({"/strip/mute", "h", "4294967297"});
    OscSend({"/transport_play", "s", "now"});
    OscSend({"/button", "i", "1000000"});

    OscSend({"/transport_play"});
    ASSERT_TRUE(WaitFor([&] { return Dump().find(" /transport_play i 1") != std::string::npos; })) << Dump();
    // The time display keeps moving while playing.
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::string> p = PositionsAfter(" /transport_play i 1");
        return p.size() >= 3 && p.front() < p.back();
    })) << Dump();

    OscSend({"/strip/fader", "if", "2", "0.25"});
    ASSERT_TRUE(WaitFor([&] { return Dump().find(" /strip/fader if 2 0.250000") != std::string::npos; })) << Dump();
    OscSend({"/strip/mute", "ii", "3", "1"});
    ASSERT_TRUE(WaitFor([&] { return Dump().find(" /strip/mute if 3 1.000000") != std::string::npos; })) << Dump();

    const std::string out = StopApp();
    EXPECT_NE(out.find("transport: playing"), std::string::npos) << out;
    EXPECT_NE(out.find("channel 102 \"Dialog 2\" fader 0.250 mute 0"), std::string::npos) << out;
    EXPECT_NE(out.find("channel 103 \"Ambience\" fader 0.750 mute 1"), std::string::npos) << out;
    // Untouched by the hostile packets.
    EXPECT_NE(out.find("channel 101 \"Dialog 1\" fader 0.750 mute 0 solo 0 rec 0"), std::string::npos) << out;
    EXPECT_NE(out.find("last command: -"), std::string::npos) << out;
}

struct Step {
    std::string path;
    std::vector<zorosc::testing::Arg> args;
    std::vector<std::string> feedback; // each awaited in turn
};

// A scripted client on its own socket: feedback comes back to the port it sends from.
TEST_F(AppEndToEndTest, EveryAddressOfTheTableWithItsFeedback)
{
    using zorosc::testing::Arg;
    ASSERT_NO_FATAL_FAILURE(StartApp({"--osc-port", "auto", "--seconds", "120"}));
    zorosc::testing::OscScriptedClient client;
    ASSERT_TRUE(client.Ok());
    const auto send = [&](const std::string& path, const std::vector<Arg>& args) {
        client.Send("127.0.0.1", oscPort_, path, args);
    };
    ASSERT_TRUE(WaitFor([&] {
        send("/set_surface", {Arg::I(8), Arg::I(0), Arg::I(83), Arg::I(3), Arg::I(0), Arg::I(0), Arg::I(0)});
        return client.WaitFor("/transport_stop i 1", 200ms);
    })) << AppOutput();

    const std::vector<Step> steps = {
        {"/strip/fader", {Arg::I(2), Arg::F(0.25f)}, {"/strip/fader if 2 0.250"}},
        {"/strip/fader/3", {Arg::F(0.5f)}, {"/strip/fader if 3 0.500"}},
        {"/strip/gain", {Arg::I(4), Arg::F(0)}, {"/strip/fader if 4 0.750"}},
        {"/strip/trimdB", {Arg::I(1), Arg::F(3)}, {"/strip/trimdB if 1 0.000"}},
        {"/strip/pan_stereo_position", {Arg::I(1), Arg::F(0.2f)}, {"/strip/pan_stereo_position if 1 0.200"}},
        {"/strip/mute", {Arg::I(3), Arg::I(1)}, {"/strip/mute if 3 1.000"}},
        {"/strip/solo/2", {Arg::I(1)}, {"/strip/solo if 2 1.000"}},
        {"/strip/recenable", {Arg::I(5), Arg::I(1)}, {"/strip/recenable if 5 1.000"}},
        {"/strip/select", {Arg::I(4), Arg::I(1)}, {"/strip/select if 4 1.000"}},
        {"/cancel_all_solos", {}, {"/strip/solo if 2 0.000"}},
        {"/master/fader", {Arg::F(0.5f)}, {"/master/fader f 0.500"}},
        {"/master/gain", {Arg::F(0)}, {"/master/fader f 0.750"}},
        {"/master/mute", {Arg::I(1)}, {"/master/mute f 1.000"}},
        {"/master/pan_stereo_position", {Arg::F(0.3f)}, {"/master/pan_stereo_position f 0.300"}},
        {"/transport_play", {}, {"/transport_play i 1"}},
        {"/transport_speed", {}, {"/transport_speed f 1.000"}},
        {"/transport_stop", {}, {"/transport_play i 0"}},
        {"/set_transport_speed", {Arg::F(4)}, {"/ffwd i 1", "/transport_speed f 4.000"}},
        {"/ffwd", {}, {"/ffwd i 0"}},
        {"/rewind", {}, {"/rewind i 1"}},
        {"/rewind", {}, {"/rewind i 0"}},
        {"/toggle_roll", {}, {"/transport_play i 1"}},
        {"/toggle_roll", {}, {"/transport_play i 0"}},
        {"/locate", {Arg::I(480000), Arg::I(0)}, {"/position/smpte s 00:00:10:00"}},
        {"/jog", {Arg::F(5)}, {"/position/smpte s 00:00:11:00"}},
        {"/scrub", {Arg::F(-25)}, {"/position/smpte s 00:00:10:00"}},
        {"/goto_start", {}, {"/position/smpte s 00:00:00:00"}},
        {"/marker", {Arg::I(3)}, {"/marker_name s Chorus", "/position/smpte s 00:00:28:00"}},
        {"/next_marker", {}, {"/position/smpte s 00:00:44:00"}},
        {"/prev_marker", {}, {"/position/smpte s 00:00:28:00"}},
        {"/marker", {Arg::S("Verse")}, {"/marker_name s Verse", "/position/smpte s 00:00:12:00"}},
        {"/goto_end", {}, {"/position/smpte s 00:01:00:00"}},
        {"/loop_toggle", {}, {"/loop_toggle i 1"}},
        {"/set_surface/bank_size", {Arg::I(4)}, {"/bank_up i 1"}},
        {"/bank_up", {}, {"/bank_down i 1"}},
        {"/bank_delta", {Arg::I(-1)}, {"/bank_down i 0"}},
        {"/set_surface/feedback", {Arg::I(87)}, {"/strip/name/1 s Dialog 1"}},
        {"/refresh", {}, {"/transport_stop i 1"}},
        {"/rec_enable_toggle", {}, {"/rec_enable_toggle i 1"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.path);
        // The surface's echo and the host's own reports may come in either order.
        const std::size_t mark = client.Received().size();
        send(step.path, step.args);
        for (const std::string& expected : step.feedback)
            ASSERT_TRUE(client.WaitFor(expected, kAppWait, mark)) << expected;
    }
    for (const char* path : {"/add_marker", "/remove_marker", "/toggle_click", "/save_state"})
        send(path, {});
    send("/transport_speed", {});
    ASSERT_TRUE(client.WaitFor("/transport_speed f 0.000", kAppWait));

    const std::string out = StopApp();
    EXPECT_NE(out.find("OSC surface: listening on 127.0.0.1:" + std::to_string(oscPort_) + ", clients: loopback only\n"),
              std::string::npos)
        << out;
    // Arming alone does not start the transport.
    EXPECT_NE(out.find("transport: stopped position 00:01:00:00 record 1 cycle 1"), std::string::npos) << out;
    EXPECT_NE(out.find("last command: file.save"), std::string::npos) << out;
    EXPECT_NE(out.find("channel 103 \"Ambience\" fader 0.500 mute 1 solo 0 rec 0"), std::string::npos) << out;
}

// Network access set on the command line, tried on loopback only: the surface listens on
// 127.0.0.2 and serves 127.0.0.1; a client on 127.0.0.2 gets no effect and no feedback.
TEST_F(AppEndToEndTest, AllowListFromTheCommandLineOnLoopback)
{
    using zorosc::testing::Arg;
    ASSERT_NO_FATAL_FAILURE(StartApp({"--osc-port", "auto", "--device-settings",
                                      "zor.osc.surface=port=auto;listen=127.0.0.2;allow=127.0.0.1", "--seconds", "120"},
                                     "127.0.0.2"));
    EXPECT_NE(AppOutput().find("OSC surface: listening on 127.0.0.2:" + std::to_string(oscPort_) +
                                              ", clients: 127.0.0.1\n"),
              std::string::npos);
    zorosc::testing::OscScriptedClient stranger("127.0.0.2"), friendly("127.0.0.1");
    ASSERT_TRUE(stranger.Ok() && friendly.Ok());
    stranger.Send("127.0.0.2", oscPort_, "/set_surface", {Arg::I(8), Arg::I(0), Arg::I(83)});
    stranger.Send("127.0.0.2", oscPort_, "/rec_enable_toggle");
    ASSERT_TRUE(WaitFor([&] {
        friendly.Send("127.0.0.2", oscPort_, "/set_surface", {Arg::I(8), Arg::I(0), Arg::I(83)});
        return friendly.WaitFor("/transport_stop i 1", 200ms);
    })) << AppOutput();
    friendly.Send("127.0.0.2", oscPort_, "/strip/mute", {Arg::I(2), Arg::I(1)});
    ASSERT_TRUE(friendly.WaitFor("/strip/mute if 2 1.000", kAppWait));
    stranger.Drain(100ms);
    EXPECT_TRUE(stranger.Received().empty());
    const std::string out = StopApp();
    EXPECT_NE(out.find("record 0"), std::string::npos) << "the stranger's /rec_enable_toggle did nothing\n" << out;
    EXPECT_NE(out.find("channel 102 \"Dialog 2\" fader 0.750 mute 1"), std::string::npos) << out;
}

// Four clients at once, with their own banks and selections: each hears only its own.
TEST_F(AppEndToEndTest, FourClientsAtOnceEachGetOnlyTheirOwnFeedback)
{
    using zorosc::testing::Arg;
    ASSERT_NO_FATAL_FAILURE(StartApp({"--osc-port", "auto", "--seconds", "120"}));
    zorosc::testing::OscScriptedClient a, b, c, d;
    struct Setup {
        zorosc::testing::OscScriptedClient* client;
        int bank, feedback;
        const char* first;
    };
    for (const Setup& s : {Setup{&a, 4, 3, "/strip/name is 1 Dialog 1"}, Setup{&b, 4, 3, "/strip/name is 1 Dialog 1"},
                           Setup{&c, 8, 16, "/master/name s Master"}, Setup{&d, 2, 6, "/strip/fader/1 f"}}) {
        ASSERT_TRUE(s.client->Ok());
        ASSERT_TRUE(WaitFor([&] {
            s.client->Send("127.0.0.1", oscPort_, "/set_surface",
                           {Arg::I(s.bank), Arg::I(0), Arg::I(s.feedback), Arg::I(3)});
            return s.client->WaitFor(s.first, 200ms);
        })) << s.first << "\n" << AppOutput();
    }
    b.Send("127.0.0.1", oscPort_, "/bank_up");
    ASSERT_TRUE(b.WaitFor("/bank_down i 1", kAppWait));

    a.Send("127.0.0.1", oscPort_, "/strip/fader", {Arg::I(1), Arg::F(0.1f)}); // channel 1
    b.Send("127.0.0.1", oscPort_, "/strip/fader", {Arg::I(1), Arg::F(0.2f)}); // channel 5
    EXPECT_TRUE(a.WaitFor("/strip/fader if 1 0.100", kAppWait));
    EXPECT_TRUE(b.WaitFor("/strip/fader if 1 0.200", kAppWait));
    EXPECT_TRUE(d.WaitFor("/strip/fader/1 f 0.100", kAppWait)) << "a change from elsewhere, on the next tick";
    c.Send("127.0.0.1", oscPort_, "/transport_play");
    EXPECT_TRUE(c.WaitFor("/transport_play i 1", kAppWait));
    for (auto* client : {&a, &b, &c, &d})
        client->Drain(100ms);

    EXPECT_FALSE(a.Saw("0.200")) << "channel 5 is not in a's bank";
    EXPECT_FALSE(b.Saw("/strip/fader if 1 0.100"));
    EXPECT_FALSE(c.Saw("/strip/")) << "master section only";
    EXPECT_TRUE(c.Saw("/master/fader f"));
    EXPECT_FALSE(d.Saw("/strip/name")) << "values only";
    EXPECT_FALSE(d.Saw("/transport_play")) << "no master section, no transport";
    EXPECT_FALSE(a.Saw("/heartbeat"));
    EXPECT_FALSE(a.Saw("/strip/meter"));
    StopApp();
}

TEST_F(AppEndToEndTest, SecondStartKeepsTheDeviceAndItsButtonsWithoutLoadingInactiveModules)
{
    // The OSC surface and an unrelated fixture module.
    ASSERT_NO_FATAL_FAILURE(UseOscAndFixtureFolder());

    // First start: the OSC surface becomes active on the given port, and a user button is
    // bound (what the button assignment dialog sends back to the plug-in).
    RunApp({"--osc-port", "auto", "--assign-button", "button3=transport.gotoEnd", "--seconds",
            "0.3"});

    // Second start: the device is active and loaded, the other module known but not loaded.
    const std::string list = RunApp({"--list-devices"});
    EXPECT_NE(list.find("zor.osc.surface\tOSC Control Surface\tactive\tloaded\n"), std::string::npos) << list;
    std::istringstream lines(list);
    int others = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("zor.osc.surface\t", 0) == 0 || line.rfind("OSC surface: listening on", 0) == 0)
            continue;
        ++others;
        EXPECT_NE(line.find("\tinactive\tnot loaded"), std::string::npos) << line;
    }
    EXPECT_EQ(others, 1) << list;

    // Third start, without the port option: the stored settings bring back port and button.
    StartAppWithListener({"--seconds", "120"});
    OscSend({"/button", "i", "3"});
    // transport.gotoEnd moves the playhead to the last marker, at one minute.
    ASSERT_TRUE(WaitFor([&] { return Dump().find("/position/smpte s \"00:01:00:00\"") != std::string::npos; }))
        << Dump();
    const std::string out = StopApp();
    EXPECT_NE(out.find("last command: transport.gotoEnd"), std::string::npos) << out;

    // Deactivated, it stays inactive on the next start and is no longer loaded.
    RunApp({"--deactivate", "zor.osc.surface", "--seconds", "0.1"});
    const std::string after = RunApp({"--list-devices"});
    EXPECT_NE(after.find("zor.osc.surface\tOSC Control Surface\tinactive\tnot loaded\n"), std::string::npos) << after;
}

TEST_F(AppEndToEndTest, ButtonFileBindsAUserButton)
{
    const fs::path file = dir_ / "buttons.xml";
    {
        std::ofstream out(file);
        out << "<?xml version='1.0'?>\n<controlsurfacebuttonconfig>\n"
               "<button buttonid='button5' command='mixer.muteSelected'/>\n"
               "<button buttonid='button42' command='file.save'/>\n"
               "</controlsurfacebuttonconfig>";
    }
    StartAppWithListener({"--osc-port", "auto", "--button-file", file.string(), "--seconds", "120"});
    OscSend({"/button", "i", "5"});
    // The selected channel is the first: its strip lights mute.
    ASSERT_TRUE(WaitFor([&] { return Dump().find(" /strip/mute if 1 1.000000") != std::string::npos; })) << Dump();
    const std::string out = StopApp();
    EXPECT_NE(out.find("last command: mixer.muteSelected"), std::string::npos) << out;
    // Written back with the button's name; a binding of a button this surface lacks is kept.
    const std::string saved = ReadFile(file);
    EXPECT_NE(saved.find("<button buttonid='button5' name='User Button 5' command='mixer.muteSelected'/>"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<button buttonid='button42' name='' command='file.save'/>"), std::string::npos) << saved;
}

TEST_F(AppEndToEndTest, EditorPictureShowsTheRegistryAsItIsAndChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(UseOscAndFixtureFolder());

    const fs::path picture = dir_ / "editor.png";
    const std::string out = RunApp({"--osc-port", "auto", "--activate", "fixture.good",
                                    "--editor-picture", picture.string()});
    EXPECT_NE(out.find("device list editor written to"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(picture).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Opening the editor walked the folder; the active list and its order stay.
    const std::string list = RunApp({"--list-devices"});
    EXPECT_NE(list.find("zor.osc.surface\tOSC Control Surface\tactive"), std::string::npos) << list;
    EXPECT_NE(list.find("fixture.good\tFixture good\tactive"), std::string::npos) << list;

    RunApp({"--editor-picture", (dir_ / "no-such-folder" / "editor.png").string()}, 2);
}

TEST_F(AppEndToEndTest, BadCommandLinesAndUnknownDevicesFailClearly)
{
    RunApp({"--osc-port", "0"}, 2);
    RunApp({"--seconds", "soon"}, 2);
    RunApp({"--bogus"}, 2);
    const std::string out = RunApp({"--osc-port", "auto", "--activate", "no.such.device",
                                    "--list-devices"},
                                   2);
    EXPECT_NE(out.find("no device with identifier no.such.device"), std::string::npos) << out;
}

TEST_F(AppEndToEndTest, UnknownButtonsAndCommandsAreRefusedWithWhatExists)
{
    const std::string port = "auto";
    const std::string commands = RunApp({"--list-commands"});
    EXPECT_NE(commands.find("transport.gotoStart\tGo to Start\tTransport\t"), std::string::npos) << commands;
    EXPECT_NE(commands.find("file.export\tExport Mix\tFile\t"), std::string::npos) << commands;

    // Nothing runs and nothing is bound: the process ends at once with the reason.
    std::string out = RunApp({"--osc-port", port, "--assign-button", "button1=transport.plya", "--seconds", "60"}, 2);
    EXPECT_NE(out.find("no command transport.plya; the commands are: transport.play, transport.stop"),
              std::string::npos)
        << out;
    out = RunApp({"--assign-button", "button9=transport.play", "--seconds", "60"}, 2);
    EXPECT_NE(out.find("no connected surface has a button button9; the buttons are: button1, button2"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("last command: transport.play"), std::string::npos) << out;
}

TEST_F(AppEndToEndTest, AFolderWithoutTheOscSurfaceIsANoteAndRejectedModulesAreNamed)
{
    const fs::path plugins = dir_ / "others";
    fs::create_directories(plugins);
    const char* fixtures = std::getenv("ZOR_FIXTURE_DIR");
    ASSERT_NE(fixtures, nullptr);
    fs::copy_file(fs::path(fixtures) / "good.mcsrf", plugins / "good.mcsrf");
    pluginDir_ = plugins;

    // A folder of other devices is a choice, not a failure: a note, and exit code 0.
    std::string out = RunApp({"--list-devices"});
    EXPECT_NE(out.find("holds no OSC surface, so no device is activated"), std::string::npos) << out;
    EXPECT_EQ(out.find("zorrefapp:"), std::string::npos) << out;

    // A module that is there but refused: the failed activation, and the module with its reason.
    fs::copy_file(fs::path(fixtures) / "no_entrypoint.mcsrf", plugins / "no_entrypoint.mcsrf");
    out = RunApp({"--activate", "fixture.no_entrypoint", "--list-devices"}, 2);
    EXPECT_NE(out.find("no device with identifier fixture.no_entrypoint in " + plugins.string()), std::string::npos)
        << out;
    EXPECT_NE(out.find("no_entrypoint.mcsrf not loaded: no EntryPoint"), std::string::npos) << out;

    // The note says what happens with --activate: that device is activated instead.
    fs::remove_all(dir_ / "prefs"); // a first start again
    out = RunApp({"--activate", "fixture.good", "--list-devices"});
    EXPECT_NE(out.find("First start: " + plugins.string() +
                       " holds no OSC surface; activating the devices given with --activate instead (fixture.good)"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("no device is activated"), std::string::npos) << out;
    EXPECT_NE(out.find("fixture.good\tFixture good\tactive\tloaded"), std::string::npos) << out;
}

} // namespace
} // namespace zorapptest

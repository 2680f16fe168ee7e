// zorrefapp's OSC surface as layouts written for the convention use it: the README's own
// oscsend/oscdump recipe as written, and a table of the convention's cases over one client
// socket that sends and receives, as tablets do. Loopback only; every process is ended.

#include "../support/AppFixture.h"
#include "OscGainLaw.h"
#include "OscScriptedClient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zorapptest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zorosc::testing::Arg;

class AppOscConventionTest : public AppFixture {
protected:
    AppOscConventionTest() : AppFixture("zorrefapp-osc") {}

    // On a port of the system's choice, for two minutes at most.
    void StartApp(const std::vector<std::string>& extra = {}, const std::string& address = "127.0.0.1")
    {
        std::vector<std::string> args = {"--osc-port", "auto", "--seconds", "120"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_NO_FATAL_FAILURE(AppFixture::StartApp(args, address));
    }
};

// The README's recipe: its oscsend lines as written, with the ports the test got in place of
// 3819 and 9000. Then a hundred more one-shot senders: feedback still reaches oscdump.
TEST_F(AppOscConventionTest, TheReadmeRecipeWorksForAHundredCommands)
{
    const std::string readme = ReadFile(ZOR_README);
    const std::size_t start = readme.find("```sh\nscripts/run.sh &");
    ASSERT_NE(start, std::string::npos) << "the recipe is in the README";
    const std::string block = readme.substr(start, readme.find("```\n", start + 5) - start);
    std::vector<std::vector<std::string>> sends;
    std::istringstream lines(block);
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> argv;
        for (std::string word; words >> word;)
            argv.push_back(word);
        if (!argv.empty() && argv[0] == "oscsend")
            sends.push_back(argv);
    }
    ASSERT_GE(sends.size(), 3u) << block;

    ASSERT_NO_FATAL_FAILURE(StartListener());
    ASSERT_NO_FATAL_FAILURE(StartApp());
    for (std::vector<std::string>& argv : sends)
        for (std::string& word : argv) {
            if (word == "3819")
                word = std::to_string(oscPort_);
            else if (word == "9000")
                word = std::to_string(dumpPort_);
        }
    // The recipe's first command waits for the surface to listen, as a person would.
    ASSERT_TRUE(WaitFor([&] {
        RunTool(sends[0]);
        return WaitFor([&] { return Dump().find(" /transport_stop i 1") != std::string::npos; }, 200ms);
    })) << AppOutput();
    for (std::size_t i = 1; i < sends.size(); ++i)
        ASSERT_NO_FATAL_FAILURE(RunTool(sends[i]));
    ASSERT_TRUE(WaitFor([&] { return Dump().find(" /transport_play i 1") != std::string::npos; })) << Dump();
    ASSERT_TRUE(WaitFor([&] { return Dump().find(" /strip/fader if 2 0.500000") != std::string::npos; })) << Dump();

    for (int i = 1; i <= 100; ++i)
        ASSERT_NO_FATAL_FAILURE(RunTool({"oscsend", "localhost", std::to_string(oscPort_), "/strip/fader/3", "f",
                                     std::to_string(i / 200.0)}));
    ASSERT_TRUE(WaitFor([&] { return Dump().find(" /strip/fader if 3 0.500000") != std::string::npos; }))
        << "the hundredth command's feedback\n" << Dump();
    const std::string out = StopApp();
    EXPECT_NE(out.find("channel 103 \"Ambience\" fader 0.500"), std::string::npos) << out;
}

// --list-devices after a run says what the OSC surface refused, as a fifth column; a device
// with nothing to say keeps four.
TEST_F(AppOscConventionTest, ListDevicesAfterARunCountsRefusedClients)
{
    ASSERT_NO_FATAL_FAILURE(StartApp({"--device-settings", "zor.osc.surface=port=auto;listen=127.0.0.2;allow=127.0.0.1",
                                      "--list-devices", "--seconds", "2"},
                                     "127.0.0.2"));
    zorosc::testing::OscScriptedClient stranger("127.0.0.2");
    ASSERT_TRUE(stranger.Ok());
    for (int i = 0; i < 3; ++i)
        stranger.Send("127.0.0.2", oscPort_, "/transport_play");
    int code = -1;
    ASSERT_TRUE(app_.Wait(kAppWait, code));
    EXPECT_EQ(code, 0);
    const std::string out = AppOutput();
    EXPECT_NE(out.find("zor.osc.surface\tOSC Control Surface\tactive\tloaded\trefused 3 packets from 1 client\n"),
              std::string::npos)
        << out;

    ASSERT_NO_FATAL_FAILURE(StartApp({"--list-devices", "--seconds", "0.5"}, "127.0.0.2"));
    ASSERT_TRUE(app_.Wait(kAppWait, code));
    EXPECT_NE(AppOutput().find("zor.osc.surface\tOSC Control Surface\tactive\tloaded\n"),
              std::string::npos)
        << "a new run, nothing refused: four columns\n"
        << AppOutput();
}

// A client outside allow= is said on stderr, once for many packets; the served one is not.
TEST_F(AppOscConventionTest, ARefusedClientIsSaidOnce)
{
    ASSERT_NO_FATAL_FAILURE(
        StartApp({"--device-settings", "zor.osc.surface=port=auto;listen=127.0.0.2;allow=127.0.0.1"}, "127.0.0.2"));
    zorosc::testing::OscScriptedClient stranger("127.0.0.2"), friendly("127.0.0.1");
    ASSERT_TRUE(stranger.Ok() && friendly.Ok());
    for (int i = 0; i < 5; ++i)
        stranger.Send("127.0.0.2", oscPort_, "/transport_play");
    ASSERT_TRUE(WaitFor([&] {
        friendly.Send("127.0.0.2", oscPort_, "/set_surface", {Arg::I(8), Arg::I(0), Arg::I(83)});
        return friendly.WaitFor("/transport_stop i 1", 200ms);
    }));
    const std::string line = "OSC surface: refused 127.0.0.2 port ";
    ASSERT_TRUE(WaitFor([&] { return AppOutput().find(line) != std::string::npos; }))
        << AppOutput();
    // The count where the user looks: the status line, after the device's name.
    ASSERT_TRUE(WaitFor([&] {
        return AppOutput().find(" | OSC Control Surface: refused 5 packets from 1 client") !=
               std::string::npos;
    })) << AppOutput();
    const std::string out = StopApp();
    const std::size_t at = out.find(line);
    EXPECT_EQ(out.find(line, at + 1), std::string::npos) << "said once\n" << out;
    EXPECT_NE(out.find(": not an allowed client (allow=127.0.0.1), 1 packet from it so far\n", at), std::string::npos)
        << out;
    EXPECT_EQ(out.find("refused 127.0.0.1"), std::string::npos) << out;
    EXPECT_NE(out.find("record 0"), std::string::npos);
}

struct ConventionCase {
    std::string path;
    std::vector<Arg> args;
    std::vector<std::string> feedback; // each awaited, in any order after the send
};

std::string Float(const char* prefix, float value)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s %.3f", prefix, static_cast<double>(value));
    return text;
}

// A layout made for the convention: gain mode 0 (dB), strip buttons and values, master
// section, timecode and the selected strip (83 + 8192), on one socket that sends and receives.
TEST_F(AppOscConventionTest, TheConventionsCasesOverOneClientSocket)
{
    using zorosc::OscGainLaw;
    ASSERT_NO_FATAL_FAILURE(StartApp());
    zorosc::testing::OscScriptedClient client;
    ASSERT_TRUE(client.Ok());
    const auto send = [&](const std::string& path, const std::vector<Arg>& args = {}) {
        client.Send("127.0.0.1", oscPort_, path, args);
    };
    ASSERT_TRUE(WaitFor([&] {
        send("/set_surface", {Arg::I(8), Arg::I(0), Arg::I(83 + 8192), Arg::I(0), Arg::I(0), Arg::I(0), Arg::I(0)});
        return client.WaitFor("/transport_stop i 1", 200ms);
    })) << AppOutput();

    const float minus6 = OscGainLaw::PositionToDB(OscGainLaw::DBToPosition(-6.f));
    const float plus3 = OscGainLaw::PositionToDB(OscGainLaw::DBToPosition(3.f));
    const std::vector<ConventionCase> cases = {
        {"/strip/gain", {Arg::I(1), Arg::F(-6)}, {Float("/strip/gain if 1", minus6)}},
        {"/strip/select", {Arg::I(2), Arg::I(1)}, {"/strip/select if 2 1.000", "/select/name s Dialog 2"}},
        {"/select/gain", {Arg::F(0)}, {"/select/gain f 0.000"}},
        {"/select/db_delta", {Arg::F(-6)}, {Float("/select/gain f", minus6), Float("/strip/gain if 2", minus6)}},
        {"/select/mute", {Arg::I(1)}, {"/select/mute f 1.000", "/strip/mute if 2 1.000"}},
        {"/select/solo", {Arg::I(1)}, {"/select/solo f 1.000"}},
        {"/select/recenable", {Arg::I(1)}, {"/select/recenable f 1.000"}},
        {"/select/next", {}, {"/select/name s Ambience", "/strip/select if 3 1.000", "/select/mute f 0.000"}},
        {"/select/prev", {}, {"/select/name s Dialog 2", "/select/mute f 1.000"}},
        {"/strip/db_delta", {Arg::I(3), Arg::F(3)}, {Float("/strip/gain if 3", plus3)}},
        {"/master/gain", {Arg::F(0)}, {"/master/gain f 0.000"}},
        {"/master/db_delta", {Arg::F(-6)}, {Float("/master/gain f", minus6)}},
        {"/goto_marker", {Arg::S("Chorus")}, {"/marker_name s Chorus", "/position/smpte s 00:00:28:00"}},
        {"/next_marker", {}, {"/marker_name s Bridge", "/position/smpte s 00:00:44:00"}},
        {"/jog", {Arg::F(5)}, {"/position/smpte s 00:00:45:00"}},
        {"/jog", {Arg::F(-1), Arg::I(1)}, {"/position/smpte s 00:00:44:24"}},
        {"/jump_seconds", {Arg::F(-30)}, {"/marker_name s Verse", "/position/smpte s 00:00:14:24"}},
        {"/locate", {Arg::I(12 * 48000), Arg::I(0)}, {"/position/smpte s 00:00:12:00"}},
        {"/transport_frame", {}, {"/transport_frame h 5760"}},
        {"/session_name", {}, {"/session_name s Reference Project"}},
        {"/goto_start", {}, {"/marker_name s Intro", "/position/smpte s 00:00:00:00"}},
        // Pan and sends: the session's Pan (or Balance) and Send components.
        {"/strip/pan_stereo_position", {Arg::I(1), Arg::F(0.25f)}, {"/strip/pan_stereo_position if 1 0.250"}},
        {"/select/pan_stereo_position",
         {Arg::F(0.75f)},
         {"/select/pan_stereo_position f 0.750", "/strip/pan_stereo_position if 2 0.750"}},
        {"/master/pan_stereo_position", {Arg::F(0.4f)}, {"/master/pan_stereo_position f 0.400"}},
        {"/strip/send/gain", {Arg::I(1), Arg::I(1), Arg::F(-6)}, {Float("/strip/send/gain iif 1 1", minus6)}},
        {"/strip/send/enable", {Arg::I(3), Arg::I(2), Arg::I(1)}, {"/strip/send/enable iif 3 2 1.000"}},
        {"/select/send_enable", {Arg::I(1), Arg::I(1)}, {"/select/send_enable if 1 1.000"}},
        {"/select/send_gain", {Arg::I(2), Arg::F(-6)}, {Float("/select/send_gain if 2", minus6)}},
        {"/select/next", {}, {"/select/send_name is 1 Send 1", "/select/send_enable if 1 0.000"}},
    };
    for (const ConventionCase& c : cases) {
        SCOPED_TRACE(c.path);
        const std::size_t mark = client.Received().size();
        send(c.path, c.args);
        for (const std::string& expected : c.feedback)
            ASSERT_TRUE(client.WaitFor(expected, kAppWait, mark)) << expected;
    }

    // /locate after playing: the playhead rests between frames, the locate lands on the frame.
    for (int second = 20; second < 26; ++second) {
        SCOPED_TRACE(second);
        send("/transport_play");
        ASSERT_TRUE(client.WaitFor("/transport_play i 1", kAppWait));
        const std::size_t mark = client.Received().size();
        ASSERT_TRUE(client.WaitFor("/position/smpte", kAppWait, mark));
        send("/transport_stop");
        ASSERT_TRUE(client.WaitFor("/transport_play i 0", kAppWait));
        char at[64];
        std::snprintf(at, sizeof at, "/position/smpte s 00:00:%02d:00", second);
        send("/locate", {Arg::I(second * 48000)});
        ASSERT_TRUE(client.WaitFor(at, kAppWait)) << at;
    }
    StopApp();
}

} // namespace
} // namespace zorapptest

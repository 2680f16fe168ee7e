// zorrefapp with devices in processes of their own, next to the OSC surface driven by the real
// OSC tools on loopback: misbehaving plug-ins stop only themselves, and the OSC surface works
// the same in its own process. Every wait is bounded; every process is ended by its ChildProcess.

#include "../support/AppFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace zorapptest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class AppBridgeTest : public AppFixture {
protected:
    AppBridgeTest() : AppFixture("zorrefapp-bridge") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AppFixture::SetUp());
        ASSERT_FALSE(BuiltFixtures().empty()) << "ZOR_FIXTURE_DIR is not set";
        ASSERT_NO_FATAL_FAILURE(UsePluginFolder());
    }

    void StartAppWithListener(const std::vector<std::string>& extra)
    {
        ASSERT_NO_FATAL_FAILURE(StartListener());
        ASSERT_TRUE(app_.Start(AppArgs(extra), (dir_ / "app.txt").string()));
        // Started once its main loop prints status: a surface moved into its own process at
        // start-up listens anew, on another port, before that; the last port it said counts.
        ASSERT_NO_FATAL_FAILURE(WaitForStatus());
        ASSERT_NO_FATAL_FAILURE(ConnectListener(true));
    }

    // Play, a fader and the moving time display: the surface answers and the ticks go on.
    void ExpectOscRoundTrip()
    {
        OscSend({"/transport_play"});
        ASSERT_TRUE(WaitFor([&] { return Dump().find(" /transport_play i 1") != std::string::npos; })) << Dump();
        ASSERT_TRUE(WaitFor([&] {
            const std::string dump = Dump();
            const std::size_t played = dump.find(" /transport_play i 1");
            const std::string key = "/position/smpte s \"";
            std::vector<std::string> positions;
            for (std::size_t at = played; (at = dump.find(key, at)) != std::string::npos; at += key.size())
                positions.push_back(dump.substr(at + key.size(), 11));
            return positions.size() >= 3 && positions.front() < positions.back();
        })) << Dump();
        OscSend({"/strip/fader", "if", "2", "0.25"});
        ASSERT_TRUE(WaitFor([&] { return Dump().find(" /strip/fader if 2 0.250000") != std::string::npos; }))
            << Dump();
    }

    std::string Settings() const { return ReadFile(SettingsFile()); }
};

TEST_F(AppBridgeTest, ADeviceCrashingInItsHookIsStoppedAndRestartedWhileTheAppAndOscGoOn)
{
    ASSERT_NO_FATAL_FAILURE(AddFixture("crash_in_hook"));
    StartAppWithListener({"--osc-port", "auto", "--activate", "fixture.crash_in_hook", "--isolate",
                          "fixture.crash_in_hook", "--seconds", "120"});
    // Its update hook crashes its process on the 20th tick, every time it is started.
    ASSERT_TRUE(WaitFor([&] {
        return AppOutput().find("device fixture.crash_in_hook restarted in its own process") != std::string::npos;
    })) << AppOutput();
    ASSERT_NO_FATAL_FAILURE(ExpectOscRoundTrip());
    ASSERT_TRUE(WaitFor([&] {
        return AppOutput().find("fixture.crash_in_hook stopped: its process") != std::string::npos &&
               AppOutput().find("restart 2 of 5") != std::string::npos;
    })) << AppOutput();
    const std::string out = StopApp();
    EXPECT_NE(out.find("transport: playing"), std::string::npos) << out;
    EXPECT_NE(out.find("channel 102 \"Dialog 2\" fader 0.250"), std::string::npos) << out;

    // The settings file is whole and keeps both devices active, the crashing one in its own
    // process, with the OSC surface's port.
    const std::string settings = Settings();
    EXPECT_NE(settings.find("</prop.map>"), std::string::npos) << settings;
    EXPECT_NE(settings.find("<key>RunInOwnProcess</key>"), std::string::npos) << settings;
    const std::string list = RunApp({"--list-devices"});
    EXPECT_NE(list.find("fixture.crash_in_hook\tFixture crash_in_hook\tactive\tloaded in its own process"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("zor.osc.surface\tOSC Control Surface\tactive\tloaded\n"), std::string::npos) << list;
}

TEST_F(AppBridgeTest, ADeviceThatCrashedTheAppInProcessRunsInItsOwnProcessFromTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(AddFixture("crash_in_hook"));
    const std::vector<std::string> args = {"--osc-port", "auto", "--activate", "fixture.crash_in_hook", "--seconds",
                                           "3"};
    // In process its 20th tick takes the application down (by SIGSEGV; a sanitizer build
    // reports it and exits).
    ChildProcess crashing;
    ASSERT_TRUE(crashing.Start(AppArgs(args), (dir_ / "first.txt").string()));
    int code = 0;
    ASSERT_TRUE(crashing.Wait(kAppWait, code));
    const std::string first = ReadFile(dir_ / "first.txt");
    EXPECT_NE(code, 0) << first;
    EXPECT_EQ(first.find("crashed the application"), std::string::npos) << first;
    // The next start says which device it was and what happened, and runs it apart: its crashes
    // stop only it now.
    const std::string second = RunApp(args);
    EXPECT_NE(second.find("the control surface Fixture crash_in_hook (fixture.crash_in_hook, "), std::string::npos)
        << second;
    EXPECT_NE(second.find("crashed the application at its last run (signal 11 (SIGSEGV)); it runs in a process of "
                          "its own from now on"),
              std::string::npos)
        << second;
    EXPECT_NE(second.find("fixture.crash_in_hook stopped: its process"), std::string::npos) << second;
    EXPECT_NE(Settings().find("<key>RunInOwnProcess</key>"), std::string::npos) << Settings();
    // Said once: the start after runs it apart without a word about it.
    const std::string third = RunApp({"--osc-port", "auto", "--seconds", "1"});
    EXPECT_EQ(third.find("crashed the application"), std::string::npos) << third;
    // The user can have it back in process.
    (void)RunApp({"--osc-port", "auto", "--in-process", "fixture.crash_in_hook", "--deactivate",
                  "fixture.crash_in_hook", "--seconds", "1"});
    EXPECT_EQ(Settings().find("<key>RunInOwnProcess</key>"), std::string::npos) << Settings();
}

TEST_F(AppBridgeTest, AMainThreadHeldInADeviceIsNamedAndCtrlCStillSavesAndEnds)
{
    ASSERT_NO_FATAL_FAILURE(AddFixture("hang_in_hook"));
    ASSERT_TRUE(app_.Start(AppArgs({"--osc-port", "auto", "--activate", "fixture.hang_in_hook", "--device-settings",
                                    "fixture.hang_in_hook=kept", "--seconds", "120"}),
                           (dir_ / "app.txt").string()));
    // Its 20th tick never returns: the main thread is named as held in it.
    ASSERT_TRUE(WaitFor([&] {
        return AppOutput().find("the main thread has been held for 3 s in a call into the control surface Fixture "
                                "hang_in_hook (fixture.hang_in_hook)") != std::string::npos;
    })) << AppOutput();
    ::kill(app_.Pid(), SIGINT);
    int code = -1;
    ASSERT_TRUE(app_.Wait(kAppWait, code)) << AppOutput();
    EXPECT_EQ(code, 0) << AppOutput();
    EXPECT_NE(AppOutput().find("interrupted while the main thread is held in the control surface Fixture "
                               "hang_in_hook (fixture.hang_in_hook): saving the settings and ending"),
              std::string::npos)
        << AppOutput();
    // Saved: the device stays active with its settings.
    const std::string list = RunApp({"--list-devices"});
    EXPECT_NE(list.find("fixture.hang_in_hook\tFixture hang_in_hook\tactive"), std::string::npos) << list;
}

TEST_F(AppBridgeTest, OtherMisbehavioursStopAtMostThemselves)
{
    struct Case {
        const char* fixture;
        bool stops; // its process ends; the others just keep running
    };
    const Case cases[] = {{"crash_in_connect", true}, {"garbage_handles", false}, {"endless_threads", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string id = std::string("fixture.") + c.fixture;
        ASSERT_NO_FATAL_FAILURE(AddFixture(c.fixture));
        StartAppWithListener({"--osc-port", "auto", "--activate", id, "--isolate", id, "--seconds",
                              "120"});
        if (c.stops) {
            ASSERT_TRUE(WaitFor([&] {
                return AppOutput().find("device " + id + " stopped: its process") != std::string::npos;
            })) << AppOutput();
        }
        ASSERT_NO_FATAL_FAILURE(ExpectOscRoundTrip());
        const std::string out = StopApp();
        if (!c.stops) {
            EXPECT_EQ(out.find("stopped:"), std::string::npos) << out;
        }
        dump_.Kill();
        // The next case starts from nothing.
        fs::remove_all(dir_ / "prefs");
        fs::remove(pluginDir_ / (std::string(c.fixture) + ".mcsrf"));
        fs::remove(dir_ / "dump.txt");
    }
}

TEST_F(AppBridgeTest, AHungDisconnectDelaysTheAppOnlyByTheCallLimit)
{
    ASSERT_NO_FATAL_FAILURE(AddFixture("hang_in_disconnect"));
    RunApp({"--osc-port", "auto", "--activate", "fixture.hang_in_disconnect", "--isolate",
            "fixture.hang_in_disconnect", "--seconds", "0.3"});
    // Deactivating disconnects it at once: the call times out and its process is ended.
    RunApp({"--deactivate", "fixture.hang_in_disconnect", "--seconds", "0.3"});
    const std::string list = RunApp({"--list-devices"});
    EXPECT_NE(list.find("fixture.hang_in_disconnect\tFixture hang_in_disconnect\tinactive"), std::string::npos)
        << list;
}

TEST_F(AppBridgeTest, TheOscSurfaceInItsOwnProcessWorksAsInProcess)
{
    StartAppWithListener({"--osc-port", "auto", "--isolate", "zor.osc.surface", "--seconds", "120"});
    ASSERT_NO_FATAL_FAILURE(ExpectOscRoundTrip());
    OscSend({"/strip/mute", "ii", "3", "1"});
    ASSERT_TRUE(WaitFor([&] { return Dump().find(" /strip/mute if 3 1.000000") != std::string::npos; })) << Dump();
    const std::string out = StopApp();
    EXPECT_NE(out.find("channel 103 \"Ambience\" fader 0.750 mute 1"), std::string::npos) << out;

    // Stored: the next start runs it in its own process again, on the stored port; back in
    // process on request.
    EXPECT_NE(RunApp({"--list-devices"}).find("zor.osc.surface\tOSC Control Surface\tactive\tloaded in its own process"),
              std::string::npos);
    RunApp({"--in-process", "zor.osc.surface", "--seconds", "0.2"});
    EXPECT_NE(RunApp({"--list-devices"}).find("zor.osc.surface\tOSC Control Surface\tactive\tloaded\n"),
              std::string::npos);
    EXPECT_EQ(Settings().find("RunInOwnProcess"), std::string::npos);
}

} // namespace
} // namespace zorapptest

// One fixture binary loaded in a bridge process of its own: it answers as in process, strings
// cross with their text, and a process that crashes or hangs stops only the device.

#include "BridgeTestHost.h"
#include "HostTestSupport.h"

#include <algorithm>
#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>
#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>
#include <zorcontrolsurfacehost/PluginCommandWrapper.h>
#include <zorcontrolsurfacehost/PluginTransportWrapper.h>

#include <zorcore/Executor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace csh = zorcontrolsurfacehost;
using namespace hosttest;

namespace {

class BridgedPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BindRecordingBroker();
        csh::ControlSurfaceHostBase::RegisterSuite();
        csh::ControlSurfaceHostTransportBase::RegisterSuite();
    }

    csh::ControlSurfacePluginPtr LoadBridged(const std::string& fixture)
    {
        csh::ControlSurfacePluginPtr plugin(new csh::ControlSurfacePlugin(U(FixturePath(fixture))));
        plugin->SetRunsInOwnProcess(true);
        plugin->SetStopHandler([this] { ++stops_; });
        EXPECT_TRUE(plugin->Load(7)) << plugin->GetLoadError();
        return plugin;
    }

    // Bounded wait for the stop handler.
    bool WaitForStop(int count = 1)
    {
        for (int i = 0; i < 1000 && stops_.load() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return stops_.load() >= count;
    }

    // Bounded wait for a process's state letter in /proc (T: stopped).
    static bool WaitForState(pid_t pid, char state)
    {
        for (int i = 0; i < 1000; ++i) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            const auto close = text.rfind(')');
            if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == state)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    std::atomic<int> stops_{0};
};

TEST_F(BridgedPluginTest, TheSameBinaryAnswersAsInProcess)
{
    auto plugin = LoadBridged("good");
    ASSERT_TRUE(plugin->IsLoaded());
    EXPECT_TRUE(plugin->IsBridgeRunning());
    EXPECT_EQ(plugin->GetOSModule(), nullptr); // never mapped in the host
    EXPECT_EQ(plugin->GetPluginID(), U("fixture.good"));
    EXPECT_EQ(plugin->GetPluginDisplayString(), U("Fixture good"));

    // Text with every kind of character crosses both ways unchanged.
    const zorcore::UString settings = u"port=1 \u00e9\u4e2d\U0001F3B5 <&>\n";
    plugin->SetSettings(settings);
    EXPECT_EQ(plugin->GetSettings(), settings);
    EXPECT_TRUE(plugin->HasSettingsDialog());
    EXPECT_TRUE(plugin->RunSettingsDialog(nullptr));
    EXPECT_EQ(plugin->GetSettings(), settings + u"+edited");

    // The suites stand in with the plug-in's holes: the fixture has no update ticks.
    const MIRVASDK_ControlSurfaceSuite1* surfaceSuite = plugin->GetControlSurfaceSuite();
    ASSERT_NE(surfaceSuite, nullptr);
    EXPECT_EQ(surfaceSuite->OnUpdateTimer, nullptr);
    EXPECT_NE(surfaceSuite->GetCommandRef, nullptr);

    CountingHost host;
    MIRVASDK_ControlSurface* surface = plugin->Connect(host.GetControlSurfaceHostRef());
    ASSERT_NE(surface, nullptr);
    MIRVASDK_ControlSurfaceCommand* commandRef = nullptr;
    ASSERT_EQ(surfaceSuite->GetCommandRef(surface, &commandRef), MIRVASDK_Success);
    ASSERT_NE(commandRef, nullptr);
    csh::PluginCommandWrapper command;
    command.SetContext(commandRef, plugin->GetControlSurfaceCommandSuite());
    ASSERT_EQ(command.GetUserButtonCount(), 3u);
    const zorcore::UString button = command.GetUserButtonIDAtIndex(1);
    EXPECT_EQ(button, U("button.2"));
    EXPECT_EQ(command.GetUserButtonDisplayName(button), U("User 2"));
    command.SetUserButtonCommand(button, u"data \u00e9", U("transport.play"));
    zorcore::UString data, id;
    command.GetUserButtonCommand(button, data, id);
    EXPECT_EQ(data, u"data \u00e9");
    EXPECT_EQ(id, U("transport.play"));
    // A button the plug-in does not know: its failure, not a value.
    EXPECT_TRUE(command.GetUserButtonDisplayName(U("button.9")).empty());

    MIRVASDK_ControlSurfaceTransport* transportRef = nullptr;
    ASSERT_EQ(surfaceSuite->GetTransportRef(surface, &transportRef), MIRVASDK_Success);
    csh::PluginTransportWrapper transport;
    transport.SetContext(transportRef, plugin->GetControlSurfaceTransportSuite());
    EXPECT_EQ(transport.SetPlayState(true), MIRVASDK_Success);
    EXPECT_EQ(transport.SetTimeDisplay(1, U("00:00:01:00")), MIRVASDK_Success);

    plugin->Disconnect();
    EXPECT_EQ(plugin->GetControlSurfaceRef(), nullptr);
    plugin->Unload();
    EXPECT_FALSE(plugin->IsLoaded());
    EXPECT_EQ(plugin->GetControlSurfaceSuite(), nullptr);
    EXPECT_TRUE(plugin->GetLoadError().empty());
    // Calls through a wrapper kept past the unload fail at once instead of reaching anything.
    EXPECT_NE(transport.SetPlayState(false), MIRVASDK_Success);
    EXPECT_EQ(stops_.load(), 0);
}

// The status text crosses the bridge; a plug-in without the status suite says nothing there
// either.
TEST_F(BridgedPluginTest, TheStatusTextCrossesTheBridge)
{
    auto kit = LoadBridged("kit_sample");
    ASSERT_TRUE(kit->IsLoaded());
    EXPECT_TRUE(kit->GetStatusText().empty());
    kit->SetSettings(u"status:refused 2 packets from 1 client \u00e9\nagain");
    EXPECT_EQ(kit->GetStatusText(), u"refused 2 packets from 1 client \u00e9 again");
    kit->SetSettings(U("status-throw"));
    EXPECT_TRUE(kit->GetStatusText().empty());
    EXPECT_TRUE(kit->IsBridgeRunning());
    kit->Unload();

    auto good = LoadBridged("good");
    EXPECT_TRUE(good->GetStatusText().empty());
    good->Unload();
    EXPECT_EQ(stops_.load(), 0);
}

TEST_F(BridgedPluginTest, LoadFailuresInTheBridgeGiveTheSameReasons)
{
    struct Case {
        const char* fixture;
        const char* reason;
    };
    const Case cases[] = {
        {"entry_fails", "EntryPoint failed (result 'Parm')"},
        {"no_entrypoint", "no EntryPoint"},
        {"null_Connect", "its plug-in suite is missing or lacks mandatory entries"},
    };
    for (const Case& c : cases) {
        csh::ControlSurfacePluginPtr plugin(new csh::ControlSurfacePlugin(U(FixturePath(c.fixture))));
        plugin->SetRunsInOwnProcess(true);
        EXPECT_FALSE(plugin->Load(7)) << c.fixture;
        EXPECT_EQ(plugin->GetLoadError(), c.reason) << c.fixture;
        EXPECT_FALSE(plugin->IsBridgeRunning());
    }
    // A suite the plug-in lacks is absent on the host too.
    auto plugin = LoadBridged("no_command_suite");
    EXPECT_EQ(plugin->GetControlSurfaceCommandSuite(), nullptr);
    EXPECT_NE(plugin->GetControlSurfaceTransportSuite(), nullptr);
}

TEST_F(BridgedPluginTest, ACrashStopsTheDeviceWithItsReason)
{
    auto plugin = LoadBridged("good");
    CountingHost host;
    ASSERT_NE(plugin->Connect(host.GetControlSurfaceHostRef()), nullptr);
    ASSERT_GT(plugin->GetBridgeProcessID(), 0);
    ::kill(static_cast<pid_t>(plugin->GetBridgeProcessID()), SIGKILL);
    ASSERT_TRUE(WaitForStop());
    EXPECT_FALSE(plugin->IsBridgeRunning());
    // Every call fails at once; the identifier stays for the registry.
    EXPECT_TRUE(plugin->GetSettings().empty());
    EXPECT_EQ(plugin->GetPluginID(), U("fixture.good"));
    plugin->Disconnect();
    plugin->Unload();
    EXPECT_NE(plugin->GetLoadError().find("signal 9 (SIGKILL)"), std::string::npos) << plugin->GetLoadError();
    EXPECT_EQ(stops_.load(), 1);
}

TEST_F(BridgedPluginTest, AHungDisconnectTimesOutAndEndsTheProcess)
{
    auto plugin = LoadBridged("hang_in_disconnect");
    CountingHost host;
    ASSERT_NE(plugin->Connect(host.GetControlSurfaceHostRef()), nullptr);
    plugin->Disconnect(); // returns after the call's time limit
    ASSERT_TRUE(WaitForStop());
    EXPECT_FALSE(plugin->IsBridgeRunning());
    plugin->Unload();
    EXPECT_NE(plugin->GetLoadError().find("stopped answering"), std::string::npos) << plugin->GetLoadError();
}

TEST_F(BridgedPluginTest, ReferencesTheHostNeverGaveAreRefusedNotFollowed)
{
    auto plugin = LoadBridged("garbage_handles");
    CountingHost host;
    MIRVASDK_ControlSurface* surface = plugin->Connect(host.GetControlSurfaceHostRef());
    ASSERT_NE(surface, nullptr);
    const MIRVASDK_ControlSurfaceSuite1* suite = plugin->GetControlSurfaceSuite();
    ASSERT_NE(suite->OnUpdateTimer, nullptr);
    // Each tick makes the plug-in call the host with made-up references: in process that is
    // a jump into nowhere; here the host answers 'Parm' and runs nothing.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(suite->OnUpdateTimer(surface), MIRVASDK_Success);
    EXPECT_EQ(host.transport.plays.load(), 0);
    EXPECT_TRUE(plugin->IsBridgeRunning());
    plugin->Disconnect();
    plugin->Unload();
    EXPECT_EQ(stops_.load(), 0);
}

TEST_F(BridgedPluginTest, NoCallOfThePluginReachesTheHostAfterDisconnectReturns)
{
    // Its threads call the host without pause and are never ended, not even by Disconnect.
    auto plugin = LoadBridged("endless_threads");
    auto host = std::make_unique<CountingHost>();
    ASSERT_NE(plugin->Connect(host->GetControlSurfaceHostRef()), nullptr);
    for (int i = 0; i < 1000 && host->transport.playStateQueries.load() < 20; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(host->transport.playStateQueries.load(), 20);
    plugin->Disconnect();
    const int atDisconnect = host->transport.playStateQueries.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(host->transport.playStateQueries.load(), atDisconnect);
    host.reset(); // an application may free its host object now
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(plugin->IsBridgeRunning());
    plugin->Unload();
    EXPECT_EQ(stops_.load(), 0);
}

TEST_F(BridgedPluginTest, AStalledDeviceIsNotWaitedForAgainUntilItAnswers)
{
    auto stalled = LoadBridged("good");
    auto other = LoadBridged("good");
    CountingHost host;
    const auto commandOf = [&](const csh::ControlSurfacePluginPtr& plugin) {
        MIRVASDK_ControlSurface* surface = plugin->Connect(host.GetControlSurfaceHostRef());
        MIRVASDK_ControlSurfaceCommand* ref = nullptr;
        EXPECT_EQ(plugin->GetControlSurfaceSuite()->GetCommandRef(surface, &ref), MIRVASDK_Success);
        return ref;
    };
    MIRVASDK_ControlSurfaceCommand* stalledRef = commandOf(stalled);
    MIRVASDK_ControlSurfaceCommand* otherRef = commandOf(other);
    const auto count = [](const csh::ControlSurfacePluginPtr& plugin, MIRVASDK_ControlSurfaceCommand* ref) {
        MIRVASDK_U32 n = 0;
        return plugin->GetControlSurfaceCommandSuite()->GetUserButtonCount(ref, &n) == MIRVASDK_Success ? n : 0u;
    };
    ASSERT_EQ(count(stalled, stalledRef), 3u);

    const pid_t pid = static_cast<pid_t>(stalled->GetBridgeProcessID());
    ::kill(pid, SIGSTOP);
    ASSERT_TRUE(WaitForState(pid, 'T'));
    EXPECT_EQ(count(stalled, stalledRef), 0u); // waited for once, briefly
    // From now on it fails at once, without holding the caller, while the other answers.
    // A call that waits for the stalled device takes its whole wait (100 ms); one that fails at
    // once takes next to nothing. The longest of twenty tells which they were.
    std::chrono::steady_clock::duration longest{};
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(count(stalled, stalledRef), 0u);
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
        EXPECT_EQ(count(other, otherRef), 3u);
    }
    EXPECT_LT(longest, std::chrono::milliseconds(100)) << "a call waited for the stalled device";
    ::kill(pid, SIGCONT);
    // Its late answer ends the stall: it is called again and answers.
    unsigned answered = 0;
    for (int i = 0; i < 200 && answered == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        answered = count(stalled, stalledRef);
    }
    EXPECT_EQ(answered, 3u);
    EXPECT_TRUE(stalled->IsBridgeRunning());
    EXPECT_EQ(stops_.load(), 0);
    stalled->Disconnect();
    other->Disconnect();
}

TEST_F(BridgedPluginTest, TheHostsLoopRunsWhileASettingsDialogIsOpen)
{
    auto plugin = LoadBridged("slow_dialog");
    plugin->SetSettings(U("text"));
    // Work for this thread's loop, posted before the dialog opens: it runs while the dialog is
    // open, as under a modal dialog in process; a call into the device meanwhile fails at once.
    bool ran = false;
    zorcore::UString seen = U("not asked");
    const zorcore::ExecutorPtr loop = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    loop->Post([&] {
        ran = true;
        seen = plugin->GetSettings();
    });
    EXPECT_TRUE(plugin->RunSettingsDialog(nullptr));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(plugin->GetSettings(), U("text+edited"));
    EXPECT_EQ(stops_.load(), 0);
}

} // namespace

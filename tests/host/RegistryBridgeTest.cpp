// The registry and devices in their own process: the stored choice, and a device whose process
// dies is stopped, told to the application, restarted with its settings kept.

#include "BridgeTestHost.h"
#include "RegistryTestSupport.h"

#include <zorcontrolsurfacehost/PluginCommandWrapper.h>

#include <zorcore/Dir.h>
#include <zorcore/Executor.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace csh = zorcontrolsurfacehost;
using Access = csh::ControlSurfacePluginHostTestAccess;
using PluginList = csh::ControlSurfacePluginHost::PluginList;
using namespace hosttest;

namespace {

std::string Ids(const PluginList& plugins)
{
    std::string out;
    for (const auto& plugin : plugins)
        out += (out.empty() ? "" : ",") + zorcore::UTF16to8(plugin->GetPluginID());
    return out;
}

class RegistryBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zorcore::Dir::SetPrefDirOverride(U(prefs.path()));
        plugins.AddModule("good", "alpha.mcsrf");
        host = Access::Make();
        host->Initialize(3, RecordingBasicSuite(), zorcore::Dir(U(plugins.path())),
                         [this](const PluginList& active) {
            heard.push_back(Ids(active));
            if (onChange)
                onChange();
        });
    }
    void TearDown() override
    {
        if (host)
            host->Terminate();
        host.reset();
        zorcore::Dir::SetPrefDirOverride(zorcore::UString());
    }

    // Runs this thread's event loop until the condition holds (bounded).
    bool RunUntil(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 500 && !condition(); ++i)
            zorcore::EventLoop::Current().RunFor(std::chrono::milliseconds(10));
        return condition();
    }

    // A settings file with alpha active and its settings text; ownProcess adds the key.
    void StoreAlpha(bool ownProcess)
    {
        host->EnumeratePlugins(true);
        Access::SetSettingsForPluginID(*host, U("fixture.alpha"), U("kept text"));
        host->SetRunInOwnProcess(U("fixture.alpha"), ownProcess);
        host->SetActivePlugins({Access::GetPluginForID(*host, U("fixture.alpha"))});
        host->SaveSettings();
        host->Terminate();
        host = Access::Make();
        heard.clear();
        host->Initialize(3, RecordingBasicSuite(), zorcore::Dir(U(plugins.path())),
                         [this](const PluginList& active) {
            heard.push_back(Ids(active));
            if (onChange)
                onChange();
        });
        host->LoadSettings();
    }

    // Alpha stored in its own process and running, restarted after 1 ms (then 2, 4...) on a
    // clock that only the test moves.
    csh::ControlSurfacePluginPtr StartFastRestartingAlpha()
    {
        StoreAlpha(true);
        Access::SetFirstRestartDelay(*host, 1);
        Access::SetRestartClock(*host, [this] { return clockNow; });
        auto alpha = host->GetActivePlugins().at(0);
        EXPECT_TRUE(alpha->IsBridgeRunning()) << alpha->GetLoadError();
        // The restart may follow before the test looks: what it said is taken when it stops.
        onChange = [this, alpha] {
            if (host->IsStopped(alpha))
                stopsSaid.push_back(alpha->GetLoadError());
        };
        return alpha;
    }
    // Kills the device's process; what the registry said about it when it stopped.
    std::string KillAndWaitForTheStop(const csh::ControlSurfacePluginPtr& plugin)
    {
        const std::size_t before = stopsSaid.size();
        ::kill(static_cast<pid_t>(plugin->GetBridgeProcessID()), SIGKILL);
        EXPECT_TRUE(RunUntil([&] { return stopsSaid.size() > before; }));
        return stopsSaid.size() > before ? stopsSaid.back() : std::string();
    }
    bool WaitForTheRestart(const csh::ControlSurfacePluginPtr& plugin)
    {
        return RunUntil([&] { return !host->IsStopped(plugin) && plugin->IsBridgeRunning(); });
    }

    TempDir prefs;
    TempDir plugins;
    Access::Owned host;
    std::chrono::steady_clock::time_point clockNow = std::chrono::steady_clock::now();
    std::vector<std::string> heard;
    std::function<void()> onChange;
    std::vector<std::string> stopsSaid;
};

TEST_F(RegistryBridgeTest, TheChoiceIsAnAdditiveKeyOfTheDevicesSettings)
{
    StoreAlpha(false);
    auto alpha = host->GetActivePlugins().at(0);
    // Without the key the device loads in process, as files written before it did.
    EXPECT_FALSE(alpha->RunsInOwnProcess());
    EXPECT_NE(alpha->GetOSModule(), nullptr);
    const zorcore::PropList* entry = Access::Settings(*host).GetList("PluginSettingsList")->GetList("fixture.alpha");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->HasKey("RunInOwnProcess"));

    StoreAlpha(true);
    alpha = host->GetActivePlugins().at(0);
    EXPECT_TRUE(alpha->IsBridgeRunning()) << alpha->GetLoadError();
    EXPECT_EQ(alpha->GetSettings(), U("kept text"));
    EXPECT_EQ(heard, std::vector<std::string>{"fixture.alpha"});
}

TEST_F(RegistryBridgeTest, ADeadProcessStopsTheDeviceWhichComesBackWithItsSettings)
{
    StoreAlpha(true);
    auto alpha = host->GetActivePlugins().at(0);
    ASSERT_TRUE(alpha->IsBridgeRunning());
    heard.clear();
    ::kill(static_cast<pid_t>(alpha->GetBridgeProcessID()), SIGKILL);

    // Told on this thread's loop: the application hears the list without it.
    ASSERT_TRUE(RunUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard.front(), "");
    EXPECT_TRUE(host->IsStopped(alpha));
    EXPECT_FALSE(alpha->IsLoaded());
    EXPECT_NE(alpha->GetLoadError().find("signal 9 (SIGKILL); restart 1 of 5 in 0.25 s"), std::string::npos)
        << alpha->GetLoadError();
    // Still active and stored, its settings untouched by a save meanwhile.
    EXPECT_EQ(Ids(host->GetActivePlugins()), "fixture.alpha");
    host->SaveActivePluginSettings();
    EXPECT_EQ(Access::GetSettingsForPluginID(*host, U("fixture.alpha")), U("kept text"));

    ASSERT_TRUE(RunUntil([&] { return heard.size() >= 2; }));
    EXPECT_EQ(heard.at(1), "fixture.alpha");
    EXPECT_FALSE(host->IsStopped(alpha));
    EXPECT_TRUE(alpha->IsBridgeRunning());
    EXPECT_EQ(alpha->GetSettings(), U("kept text"));

    // Deactivated while stopped, it is not restarted behind the user's back.
    ::kill(static_cast<pid_t>(alpha->GetBridgeProcessID()), SIGKILL);
    ASSERT_TRUE(RunUntil([&] { return heard.size() >= 3; }));
    host->SetActivePlugins({});
    zorcore::EventLoop::Current().RunFor(std::chrono::milliseconds(600));
    EXPECT_FALSE(alpha->IsLoaded());
    EXPECT_EQ(heard.back(), "");
}

TEST_F(RegistryBridgeTest, ARegistryGoneWhileARestartIsPendingIsNotCalled)
{
    // Deleted with the restart's pause still running, and deleted with the stop itself maybe
    // still on its way to the main loop: the loop runs past both and nothing reaches the
    // registry (the address sanitizer build finds a call into the deleted one).
    for (const bool waitForTheStop : {true, false}) {
        SCOPED_TRACE(waitForTheStop ? "restart pending" : "stop on its way");
        StoreAlpha(true);
        Access::SetFirstRestartDelay(*host, 50);
        auto alpha = host->GetActivePlugins().at(0);
        ASSERT_TRUE(alpha->IsBridgeRunning()) << alpha->GetLoadError();
        heard.clear();
        ::kill(static_cast<pid_t>(alpha->GetBridgeProcessID()), SIGKILL);
        if (waitForTheStop) {
            ASSERT_TRUE(RunUntil([&] { return !heard.empty(); }));
            ASSERT_TRUE(host->IsStopped(alpha));
        }
        host->Terminate();
        host.reset();
        heard.clear();
        zorcore::EventLoop::Current().RunFor(std::chrono::milliseconds(300));
        EXPECT_TRUE(heard.empty());
        EXPECT_FALSE(alpha->IsLoaded());
        alpha.reset();
        host = Access::Make();
        host->Initialize(3, RecordingBasicSuite(), zorcore::Dir(U(plugins.path())), [](const PluginList&) {});
    }
}

TEST_F(RegistryBridgeTest, AfterFiveRestartsInARowTheDeviceStaysStopped)
{
    auto alpha = StartFastRestartingAlpha();
    for (int restart = 1; restart <= csh::ControlSurfacePluginHost::kMaxRestarts; ++restart) {
        SCOPED_TRACE(restart);
        const std::string said = KillAndWaitForTheStop(alpha);
        EXPECT_NE(said.find("; restart " + std::to_string(restart) + " of 5 in "), std::string::npos) << said;
        ASSERT_TRUE(WaitForTheRestart(alpha));
    }
    const std::string said = KillAndWaitForTheStop(alpha);
    EXPECT_NE(said.find("; not restarted again after 5 restarts"), std::string::npos) << said;
    // Longer than a sixth restart's pause would be.
    zorcore::EventLoop::Current().RunFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(host->IsStopped(alpha));
    EXPECT_FALSE(alpha->IsLoaded());
}

TEST_F(RegistryBridgeTest, ADeviceThatRanAMinuteBeforeItStoppedCountsItsRestartsAfresh)
{
    auto alpha = StartFastRestartingAlpha();
    using std::chrono::seconds;
    // Each entry: how long the device ran after its restart, and the restart then announced.
    const std::pair<seconds, int> runs[] = {
        {seconds(0), 1},
        {seconds(csh::ControlSurfacePluginHost::kStableSeconds - 1), 2},
        {seconds(csh::ControlSurfacePluginHost::kStableSeconds), 1},
        {seconds(1), 2},
        {seconds(1), 3},
        {seconds(csh::ControlSurfacePluginHost::kStableSeconds * 10), 1},
    };
    for (const auto& [ran, restart] : runs) {
        SCOPED_TRACE(std::to_string(ran.count()) + " s");
        clockNow += ran;
        const std::string said = KillAndWaitForTheStop(alpha);
        EXPECT_NE(said.find("; restart " + std::to_string(restart) + " of 5 in "), std::string::npos) << said;
        ASSERT_TRUE(WaitForTheRestart(alpha));
    }
}

TEST_F(RegistryBridgeTest, AChangeJustBeforeTheProcessDiesIsNotLost)
{
    csh::ControlSurfaceHostBase::RegisterSuite();
    StoreAlpha(true);
    auto alpha = host->GetActivePlugins().at(0);
    ASSERT_TRUE(alpha->IsBridgeRunning());
    CountingHost counting;
    const auto connectCommand = [&](csh::PluginCommandWrapper& command) {
        MIRVASDK_ControlSurface* surface = alpha->Connect(counting.GetControlSurfaceHostRef());
        ASSERT_NE(surface, nullptr);
        MIRVASDK_ControlSurfaceCommand* ref = nullptr;
        ASSERT_EQ(alpha->GetControlSurfaceSuite()->GetCommandRef(surface, &ref), MIRVASDK_Success);
        command.SetContext(ref, alpha->GetControlSurfaceCommandSuite());
    };
    csh::PluginCommandWrapper before;
    connectCommand(before);
    // The host changes both, and the process dies at once, before any save.
    alpha->SetSettings(U("changed text"));
    before.SetUserButtonCommand(U("button.2"), U("its data"), U("transport.play"));
    heard.clear();
    ::kill(static_cast<pid_t>(alpha->GetBridgeProcessID()), SIGKILL);
    ASSERT_TRUE(RunUntil([&] { return !heard.empty(); }));
    ASSERT_TRUE(host->IsStopped(alpha));

    // A save while it is down writes the change, not the text the file had.
    EXPECT_EQ(alpha->GetSettings(), U("changed text"));
    host->SaveActivePluginSettings();
    EXPECT_EQ(Access::GetSettingsForPluginID(*host, U("fixture.alpha")), U("changed text"));

    // The restarted device has both back: its settings at once, its binding once connected.
    ASSERT_TRUE(RunUntil([&] { return heard.size() >= 2; }));
    ASSERT_TRUE(alpha->IsBridgeRunning());
    EXPECT_EQ(alpha->GetSettings(), U("changed text"));
    csh::PluginCommandWrapper after;
    connectCommand(after);
    zorcore::UString data, id;
    after.GetUserButtonCommand(U("button.2"), data, id);
    EXPECT_EQ(data, U("its data"));
    EXPECT_EQ(id, U("transport.play"));
    alpha->Disconnect();
}

TEST_F(RegistryBridgeTest, ChoosingItsProcessAgainStartsADeviceThatUsedUpItsRestarts)
{
    StoreAlpha(true);
    auto alpha = host->GetActivePlugins().at(0);
    Access::UseUpRestarts(*host, alpha);
    heard.clear();
    ::kill(static_cast<pid_t>(alpha->GetBridgeProcessID()), SIGKILL);
    ASSERT_TRUE(RunUntil([&] { return !heard.empty(); }));
    ASSERT_TRUE(host->IsStopped(alpha));
    EXPECT_NE(alpha->GetLoadError().find("not restarted again"), std::string::npos) << alpha->GetLoadError();

    // Started at once, not only stored, with its settings.
    host->SetRunInOwnProcess(U("fixture.alpha"), true);
    EXPECT_FALSE(host->IsStopped(alpha));
    EXPECT_TRUE(alpha->IsBridgeRunning()) << alpha->GetLoadError();
    EXPECT_EQ(heard.back(), "fixture.alpha");
    EXPECT_EQ(alpha->GetSettings(), U("kept text"));

    // The same for the other home.
    Access::UseUpRestarts(*host, alpha);
    ::kill(static_cast<pid_t>(alpha->GetBridgeProcessID()), SIGKILL);
    ASSERT_TRUE(RunUntil([&] { return heard.back().empty(); }));
    host->SetRunInOwnProcess(U("fixture.alpha"), false);
    EXPECT_TRUE(alpha->IsLoaded());
    EXPECT_NE(alpha->GetOSModule(), nullptr);
    EXPECT_EQ(heard.back(), "fixture.alpha");
}

} // namespace

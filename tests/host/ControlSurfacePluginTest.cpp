#include "HostTestSupport.h"

#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>
#include <zorcontrolsurfacehost/StringSuite.h>
#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <gtest/gtest.h>

namespace csh = zorcontrolsurfacehost;
using namespace hosttest;

namespace {

constexpr unsigned long kHostID = 4242;

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BindRecordingBroker();
        ClearLog();
    }

    static csh::ControlSurfacePluginPtr Make(const std::string& fixture)
    {
        return csh::ControlSurfacePluginPtr(new csh::ControlSurfacePlugin(U(FixturePath(fixture))));
    }
};

TEST_F(PluginTest, LoadRunsTheSequenceAndAcquiresSixSuitesInOrder)
{
    auto plugin = Make("good");
    ASSERT_TRUE(plugin->Load(kHostID));
    EXPECT_TRUE(plugin->IsLoaded());
    EXPECT_NE(plugin->GetOSModule(), nullptr);

    const std::vector<std::string> expected = {
        "good EntryPoint 1 0 4242",
        "good Startup",
        "good CreateInstance",
        "good GetSuiteList",
        "broker Acquire MIRVASDK ControlSurfacePlugin Suite 1 1",
        "broker Acquire MIRVASDK ControlSurface Suite 1 1",
        "broker Acquire MIRVASDK ControlSurface Mixer Suite 1 1",
        "broker Acquire MIRVASDK ControlSurface Transport Suite 1 1",
        "broker Acquire MIRVASDK ControlSurface Marker Suite 1 1",
        "broker Acquire MIRVASDK ControlSurface Command Suite 1 1",
        // Optional, and not in this fixture's list: asked for, found absent.
        "broker Acquire MIRVASDK ControlSurface Status Suite 1 1",
    };
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(plugin->GetControlSurfaceStatusSuite(), nullptr);
    EXPECT_NE(plugin->GetControlSurfaceSuite(), nullptr);
    EXPECT_NE(plugin->GetControlSurfaceMixerSuite(), nullptr);
    EXPECT_NE(plugin->GetControlSurfaceTransportSuite(), nullptr);
    EXPECT_NE(plugin->GetControlSurfaceMarkerSuite(), nullptr);
    EXPECT_NE(plugin->GetControlSurfaceCommandSuite(), nullptr);
    plugin->Unload();
}

TEST_F(PluginTest, UnloadReleasesTwoSuitesThenDeletesTheInstanceThenShutsDown)
{
    auto plugin = Make("good");
    ASSERT_TRUE(plugin->Load(kHostID));
    const zorcore::ModuleHandle mapped = plugin->GetOSModule();
    ClearLog();
    plugin->Unload();

    const std::vector<std::string> expected = {
        "broker Release MIRVASDK ControlSurface Suite 1 1",
        "broker Release MIRVASDK ControlSurfacePlugin Suite 1 1",
        "good DeleteInstance",
        "good Shutdown",
    };
    EXPECT_EQ(Log(), expected);
    EXPECT_FALSE(plugin->IsLoaded());
    EXPECT_EQ(plugin->GetOSModule(), nullptr);
    EXPECT_EQ(plugin->GetControlSurfaceSuite(), nullptr);
    EXPECT_EQ(plugin->GetControlSurfaceMixerSuite(), nullptr);
    EXPECT_EQ(plugin->GetControlSurfaceTransportSuite(), nullptr);
    EXPECT_EQ(plugin->GetControlSurfaceMarkerSuite(), nullptr);
    EXPECT_EQ(plugin->GetControlSurfaceCommandSuite(), nullptr);

    // A second load runs the whole sequence again on the module that is still mapped.
    ClearLog();
    EXPECT_TRUE(plugin->Load(kHostID));
    EXPECT_EQ(plugin->GetOSModule(), mapped);
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().front(), "good EntryPoint 1 0 4242");
    plugin->Unload();
}

TEST_F(PluginTest, DroppingTheLastReferenceUnloadsExactlyOnce)
{
    auto plugin = Make("good");
    ASSERT_TRUE(plugin->Load(kHostID));
    auto second = plugin;
    ClearLog();
    plugin.reset();
    EXPECT_EQ(CountLines("DeleteInstance"), 0u);
    second.reset();
    EXPECT_EQ(CountLines("good DeleteInstance"), 1u);
    EXPECT_EQ(CountLines("good Shutdown"), 1u);
}

TEST_F(PluginTest, NothingOfTheModuleRunsWithoutTheBrokersRegistrationSuite)
{
    // A broker that refuses "PK Suites Suite": the plug-in's suites could never be acquired.
    static const PKBasicSuite refusing = {
        [](const char*, int32_t, const void**) -> PKResult { return PK_SuiteNotFound; },
        [](const char*, int32_t) -> PKResult { return PK_SuiteNotFound; }};
    // Binding again without a basic suite, after a good binding, must not keep the earlier
    // registration suite: modules would then receive a null basic suite.
    for (const PKBasicSuite* rebinding : {&refusing, static_cast<const PKBasicSuite*>(nullptr)}) {
        BindRecordingBroker();
        ASSERT_NE(csh::GetSuitesSuite(), nullptr);
        csh::BindSuiteBroker(rebinding);
        EXPECT_EQ(csh::GetSuitesSuite(), nullptr);
        ClearLog();
        auto plugin = Make("good");
        EXPECT_FALSE(plugin->Load(kHostID));
        EXPECT_TRUE(Log().empty()) << "no entry of the module was called";
        EXPECT_EQ(plugin->GetOSModule(), nullptr);
        EXPECT_FALSE(plugin->IsLoaded());
    }
    BindRecordingBroker();
}

struct FailingLoad {
    const char* fixture;
    bool mapped;             // GetOSModule after the failed load
    const char* lastCall;    // the last entry the host reached, or "" for none
    int deleteInstanceCalls; // DeleteInstance calls during Load
    const char* reason;      // GetLoadError contains this
};

class FailingLoadTest : public PluginTest, public ::testing::WithParamInterface<FailingLoad> {};

TEST_P(FailingLoadTest, LeavesThePluginUnloadedAndCleansUp)
{
    const FailingLoad& c = GetParam();
    auto plugin = Make(c.fixture);
    const int outstandingBefore = OutstandingPluginAcquisitions();

    EXPECT_FALSE(plugin->Load(kHostID));
    EXPECT_FALSE(plugin->IsLoaded());
    EXPECT_NE(plugin->GetLoadError().find(c.reason), std::string::npos) << plugin->GetLoadError();
    EXPECT_EQ(plugin->GetOSModule() != nullptr, c.mapped);
    if (*c.lastCall) {
        ASSERT_FALSE(Log().empty());
        EXPECT_NE(Log().back().find(c.lastCall), std::string::npos) << Log().back();
    } else {
        EXPECT_EQ(CountLines(std::string(c.fixture) + " "), 0u);
    }
    EXPECT_EQ(CountLines(std::string(c.fixture) + " DeleteInstance"), static_cast<std::size_t>(c.deleteInstanceCalls));
    EXPECT_EQ(CountLines(std::string(c.fixture) + " Shutdown"), 0u);
    // Whatever was acquired for the failed load was given back.
    EXPECT_EQ(OutstandingPluginAcquisitions(), outstandingBefore);
    EXPECT_EQ(plugin->GetControlSurfaceSuite(), nullptr);
    EXPECT_EQ(plugin->GetPluginID(), zorcore::UString());

    // Unloading a mapped-but-not-loaded plug-in only forgets the handle.
    ClearLog();
    plugin->Unload();
    EXPECT_EQ(plugin->GetOSModule(), nullptr);
    EXPECT_TRUE(Log().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FailingLoadTest,
    ::testing::Values(FailingLoad{"does_not_exist", false, "", 0, "cannot be opened: No such file"},
                      FailingLoad{"no_entrypoint", true, "", 0, "no EntryPoint"},
                      FailingLoad{"entry_fails", true, "EntryPoint 1 0 4242", 0, "EntryPoint failed (result 'Parm')"},
                      FailingLoad{"null_instance", true, "CreateInstance", 0, "CreateInstance gave no instance"},
                      FailingLoad{"no_getsuitelist", true, "DeleteInstance", 1, "no GetSuiteList"},
                      FailingLoad{"getsuitelist_fails", true, "DeleteInstance", 1, "GetSuiteList gave no suite list"},
                      // Null mandatory entries: the module is not loaded rather than called through null.
                      FailingLoad{"null_CreateInstance", true, "EntryPoint", 0, "left CreateInstance or DeleteInstance empty"},
                      FailingLoad{"null_DeleteInstance", true, "EntryPoint", 0, "left CreateInstance or DeleteInstance empty"},
                      FailingLoad{"null_Connect", true, "DeleteInstance", 1, "lacks mandatory entries"},
                      FailingLoad{"null_Disconnect", true, "DeleteInstance", 1, "lacks mandatory entries"},
                      FailingLoad{"null_SetSettings", true, "DeleteInstance", 1, "lacks mandatory entries"},
                      FailingLoad{"null_HasSettingsDialog", true, "DeleteInstance", 1, "lacks mandatory entries"},
                      FailingLoad{"null_RunSettingsDialog", true, "DeleteInstance", 1, "lacks mandatory entries"},
                      FailingLoad{"no_plugin_suite", true, "DeleteInstance", 1, "plug-in suite is missing"},
                      FailingLoad{"throwing", true, "", 0, "an exception escaped"},
                      // Thrown after the instance exists: the instance is still deleted.
                      FailingLoad{"throwing_late", true, "DeleteInstance", 1, "an exception escaped"}),
    [](const auto& info) { return std::string(info.param.fixture); });

TEST_F(PluginTest, StringsComeFromTheCacheOnlyWhileNotLoaded)
{
    auto plugin = Make("good");
    EXPECT_EQ(plugin->GetPluginID(), zorcore::UString());
    plugin->SetCachedPluginID(U("cached.id"));
    plugin->SetCachedPluginDisplayString(U("Cached"));
    EXPECT_EQ(plugin->GetPluginID(), U("cached.id"));
    EXPECT_EQ(plugin->GetPluginDisplayString(), U("Cached"));

    const std::size_t handlesBefore = csh::StringSuite::RegisteredCount();
    ASSERT_TRUE(plugin->Load(kHostID));
    EXPECT_EQ(plugin->GetPluginID(), U("fixture.good"));
    EXPECT_EQ(plugin->GetPluginDisplayString(), U("Fixture good"));
    EXPECT_EQ(csh::StringSuite::RegisteredCount(), handlesBefore) << "returned handles are disposed";
    plugin->Unload();
    EXPECT_EQ(plugin->GetPluginID(), U("cached.id")) << "loading never updates the cache";

    for (const char* fixture : {"id_fails", "no_id"}) {
        auto failing = Make(fixture);
        failing->SetCachedPluginID(U("cached.id"));
        ASSERT_TRUE(failing->Load(kHostID)) << fixture;
        EXPECT_EQ(failing->GetPluginID(), zorcore::UString()) << fixture << ": a loaded plug-in never falls back";
        failing->Unload();
    }
}

TEST_F(PluginTest, SettingsTravelBothWaysAndHandlesAreFreed)
{
    auto plugin = Make("good");
    plugin->SetSettings(U("ignored"));
    EXPECT_TRUE(Log().empty()) << "nothing is called on an unloaded plug-in";
    EXPECT_EQ(plugin->GetSettings(), zorcore::UString());

    ASSERT_TRUE(plugin->Load(kHostID));
    const std::size_t handlesBefore = csh::StringSuite::RegisteredCount();
    const zorcore::UString text = U("port=9000;name=Pult \xC3\xBC \xE2\x9C\x93 \xF0\x9F\x8E\x9B");
    plugin->SetSettings(text);
    EXPECT_EQ(csh::StringSuite::RegisteredCount(), handlesBefore);
    EXPECT_EQ(plugin->GetSettings(), text);
    EXPECT_EQ(csh::StringSuite::RegisteredCount(), handlesBefore);
    plugin->Unload();
}

TEST_F(PluginTest, BooleansAreTrueOnlyForExactlyOne)
{
    auto unloaded = Make("good");
    EXPECT_FALSE(unloaded->HasSettingsDialog());
    EXPECT_FALSE(unloaded->RunSettingsDialog(nullptr));

    struct Case {
        const char* fixture;
        bool hasDialog;
        bool changed;
    };
    for (const Case& c : {Case{"good", true, true}, Case{"dialog_nochange", true, false},
                          Case{"bool_two", false, false}}) {
        auto plugin = Make(c.fixture);
        ASSERT_TRUE(plugin->Load(kHostID)) << c.fixture;
        ClearLog();
        int parent = 0;
        EXPECT_EQ(plugin->HasSettingsDialog(), c.hasDialog) << c.fixture;
        EXPECT_EQ(plugin->RunSettingsDialog(&parent), c.changed) << c.fixture;
        EXPECT_EQ(CountLines("HasSettingsDialog preset=0"), 1u);
        EXPECT_EQ(CountLines("RunSettingsDialog parent preset=0"), 1u);
        plugin->Unload();
    }
}

TEST_F(PluginTest, ConnectStoresTheSurfaceAndDisconnectClearsIt)
{
    auto plugin = Make("good");
    int hostObject = 0;
    auto* host = reinterpret_cast<MIRVASDK_ControlSurfaceHost*>(&hostObject);
    EXPECT_EQ(plugin->Connect(host), nullptr);
    EXPECT_TRUE(Log().empty());

    ASSERT_TRUE(plugin->Load(kHostID));
    MIRVASDK_ControlSurface* surface = plugin->Connect(host);
    EXPECT_NE(surface, nullptr);
    EXPECT_EQ(plugin->GetControlSurfaceRef(), surface);
    EXPECT_EQ(CountLines("good Connect host"), 1u);

    // The surface suite answers for the surface the plug-in returned.
    MIRVASDK_ControlSurfaceCommand* command = nullptr;
    EXPECT_EQ(plugin->GetControlSurfaceSuite()->GetCommandRef(surface, &command), MIRVASDK_Success);
    EXPECT_NE(command, nullptr);

    plugin->Disconnect();
    EXPECT_EQ(plugin->GetControlSurfaceRef(), nullptr);
    EXPECT_EQ(CountLines("good Disconnect"), 1u);

    // Unload leaves the surface reference alone; it belongs to the application's connection.
    plugin->Connect(host);
    plugin->Unload();
    EXPECT_EQ(plugin->GetControlSurfaceRef(), surface);
    EXPECT_EQ(CountLines("good Disconnect"), 1u);
}

TEST_F(PluginTest, SuspendAndResumeReachOnlyALoadedPlugin)
{
    auto plugin = Make("good");
    plugin->Suspend();
    plugin->Resume();
    EXPECT_TRUE(Log().empty());
    ASSERT_TRUE(plugin->Load(kHostID));
    ClearLog();
    plugin->Suspend();
    plugin->Resume();
    EXPECT_EQ(Log(), (std::vector<std::string>{"good Suspend", "good Resume"}));
    plugin->Unload();
}

} // namespace

#include "HostTestSupport.h"

#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>
#include <zorcontrolsurfacehost/StringSuite.h>

#include <zorcore/ImmutableString.h>
#include <zorrefapp/RefAppProfile.h>

#include <gtest/gtest.h>

namespace csh = zorcontrolsurfacehost;
using namespace hosttest;

namespace {

// Host-side helpers for the command suite's handles.
struct In {
    explicit In(const char* text) { csh::StringSuite::Allocate(zorcore::ImmutableString::CreateDynamic(text), h); }
    ~In() { csh::StringSuite::Deallocate(h); }
    MIRVASDK_String h{};
};

std::string Take(const MIRVASDK_String& handle)
{
    zorcore::ImmutableString text;
    EXPECT_TRUE(csh::StringSuite::FindAndDeallocate(handle, text));
    return std::string(text.view());
}

class KitPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BindRecordingBroker();
        plugin = new csh::ControlSurfacePlugin(U(FixturePath("kit_sample")));
        ASSERT_TRUE(plugin->Load(5));
        surface = plugin->Connect(reinterpret_cast<MIRVASDK_ControlSurfaceHost*>(&hostObject));
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(plugin->GetControlSurfaceSuite()->GetCommandRef(surface, &command), MIRVASDK_Success);
        handlesBefore = csh::StringSuite::RegisteredCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(csh::StringSuite::RegisteredCount(), handlesBefore) << "no handle leaks either way";
        plugin->Disconnect();
        plugin.reset();
    }

    int hostObject = 0;
    csh::ControlSurfacePluginPtr plugin;
    MIRVASDK_ControlSurface* surface = nullptr;
    MIRVASDK_ControlSurfaceCommand* command = nullptr;
    std::size_t handlesBefore = 0;
};

TEST_F(KitPluginTest, PluginSuiteCallsReachTheDerivedClass)
{
    EXPECT_EQ(plugin->GetPluginID(), U("sample.kit"));
    EXPECT_EQ(plugin->GetPluginDisplayString(), U("Kit Sample \xE2\x9C\x93"));
    EXPECT_TRUE(plugin->HasSettingsDialog());
    plugin->SetSettings(U("volume=3 \xC3\xA9"));
    EXPECT_TRUE(plugin->RunSettingsDialog(nullptr));
    EXPECT_EQ(plugin->GetSettings(), U("volume=3 \xC3\xA9+dialog"));
    // Every suite is published.
    EXPECT_NE(plugin->GetControlSurfaceTransportSuite(), nullptr);
    EXPECT_NE(plugin->GetControlSurfaceMixerSuite(), nullptr);
    EXPECT_NE(plugin->GetControlSurfaceMarkerSuite(), nullptr);
}

// The optional status suite: the kit publishes it and forwards to GetStatusText; the host
// library gives one bounded line, and empty for nothing to say or a plug-in that fails. A
// plug-in without the suite (the C fixture) says nothing.
TEST_F(KitPluginTest, TheStatusTextIsOneBoundedLine)
{
    ASSERT_NE(plugin->GetControlSurfaceStatusSuite(), nullptr);
    EXPECT_TRUE(plugin->GetStatusText().empty());
    const std::string longText(300, 'x');
    const struct {
        std::string settings;
        zorcore::UString status;
    } cases[] = {
        {"status:refused 3 packets from 1 client", U("refused 3 packets from 1 client")},
        {"status:two\nlines\r\tand a tab", U("two lines  and a tab")},
        {"status:" + longText, U(longText.substr(0, csh::ControlSurfacePlugin::kMaxStatusTextLength))},
        {"status:" + std::string(199, 'y') + "\xF0\x9F\x8E\xB5", U(std::string(199, 'y'))}, // no half pair
        {"status:", U("")},
        {"status-throw", U("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.substr(0, 40));
        plugin->SetSettings(U(c.settings));
        EXPECT_EQ(plugin->GetStatusText(), c.status);
    }

    csh::ControlSurfacePluginPtr plain(new csh::ControlSurfacePlugin(U(FixturePath("good"))));
    ASSERT_TRUE(plain->Load(5));
    EXPECT_EQ(plain->GetControlSurfaceStatusSuite(), nullptr);
    EXPECT_TRUE(plain->GetStatusText().empty());
    plain->Unload();
    EXPECT_TRUE(plain->GetStatusText().empty()) << "not loaded";
}

TEST_F(KitPluginTest, UserButtonsAndChannelsGoThroughHandles)
{
    const auto* commands = plugin->GetControlSurfaceCommandSuite();
    MIRVASDK_U32 count = 0;
    ASSERT_EQ(commands->GetUserButtonCount(command, &count), MIRVASDK_Success);
    EXPECT_EQ(count, 2u);
    MIRVASDK_String id{};
    ASSERT_EQ(commands->GetUserButtonIDAtIndex(command, 1, &id), MIRVASDK_Success);
    EXPECT_EQ(commands->GetUserButtonIDAtIndex(command, 2, &id), MIRVASDK_BadParameter);

    MIRVASDK_ControlSurfaceTransport* transport = nullptr;
    ASSERT_EQ(plugin->GetControlSurfaceSuite()->GetTransportRef(surface, &transport), MIRVASDK_Success);
    EXPECT_EQ(plugin->GetControlSurfaceTransportSuite()->SetPlayState(transport, 1), MIRVASDK_Success);
    EXPECT_EQ(plugin->GetControlSurfaceTransportSuite()->SetStopState(transport, 1), MIRVASDK_Unimplemented);

    // The identifier handle the plug-in returned is passed back before the host disposes it.
    MIRVASDK_String name{};
    ASSERT_EQ(commands->GetUserButtonDisplayName(command, &id, &name), MIRVASDK_Success);
    EXPECT_EQ(Take(name), "Playing");
    EXPECT_EQ(Take(id), "kit.2");

    In button("kit.1"), data("data \xE2\x9C\x93"), cmd("cmd.play");
    EXPECT_EQ(commands->SetUserButtonCommand(command, &button.h, &data.h, &cmd.h), MIRVASDK_Success);
    MIRVASDK_String outData{}, outID{};
    ASSERT_EQ(commands->GetUserButtonCommand(command, &button.h, &outData, &outID), MIRVASDK_Success);
    EXPECT_EQ(Take(outData), "data \xE2\x9C\x93");
    EXPECT_EQ(Take(outID), "cmd.play");
}

TEST_F(KitPluginTest, ExceptionsStopAtTheBoundaryAsResultCodes)
{
    const auto* commands = plugin->GetControlSurfaceCommandSuite();
    In explode("explode"), oom("oom"), empty("");
    EXPECT_EQ(commands->SetUserButtonCommand(command, &explode.h, &empty.h, &empty.h), MIRVASDK_BadParameter);
    EXPECT_EQ(commands->SetUserButtonCommand(command, &oom.h, &empty.h, &empty.h), MIRVASDK_OutOfMemory);

    plugin->SetSettings(U("throw"));
    EXPECT_EQ(plugin->GetSettings(), zorcore::UString()) << "a failing entry yields empty text";
}

} // namespace

// A plug-in written in C from the installed headers alone (no project source, no include
// path of a target) loads, answers, and survives the module lifecycle that the headers
// describe: EntryPoint runs again on the module that stays mapped, the static suite list is
// handed out again, and user-button strings cross in both directions.
TEST(StandalonePluginTest, HeaderOnlyPluginLoadsAndReloads)
{
    BindRecordingBroker();
    const std::size_t handlesBefore = csh::StringSuite::RegisteredCount();
    csh::ControlSurfacePluginPtr plugin(new csh::ControlSurfacePlugin(U(FixturePath("standalone"))));
    ASSERT_TRUE(plugin->Load(ZORREFAPP_HOST_ID));
    EXPECT_EQ(plugin->GetPluginID(), U("standalone.c"));
    EXPECT_EQ(plugin->GetPluginDisplayString(), U("Standalone C"));
    plugin->SetSettings(U("gain=2"));
    EXPECT_EQ(plugin->GetSettings(), U("gain=2;runs=1;host=zorrefapp"));

    int hostObject = 0;
    MIRVASDK_ControlSurface* surface = plugin->Connect(reinterpret_cast<MIRVASDK_ControlSurfaceHost*>(&hostObject));
    ASSERT_NE(surface, nullptr);
    MIRVASDK_ControlSurfaceCommand* command = nullptr;
    ASSERT_EQ(plugin->GetControlSurfaceSuite()->GetCommandRef(surface, &command), MIRVASDK_Success);
    const MIRVASDK_ControlSurfaceCommandSuite1* commands = plugin->GetControlSurfaceCommandSuite();
    ASSERT_NE(commands, nullptr);
    {
        In button("button1"), data(""), id("transport.play");
        EXPECT_EQ(commands->SetUserButtonCommand(command, &button.h, &data.h, &id.h), MIRVASDK_Success);
        MIRVASDK_String outData{}, outID{};
        ASSERT_EQ(commands->GetUserButtonCommand(command, &button.h, &outData, &outID), MIRVASDK_Success);
        EXPECT_EQ(Take(outData), "");
        EXPECT_EQ(Take(outID), "transport.play");
    }
    plugin->Disconnect();
    plugin->Unload();

    ASSERT_TRUE(plugin->Load(77)) << "a second load of the mapped module runs EntryPoint again";
    EXPECT_EQ(plugin->GetSettings(), U(";runs=2;host=other"));
    plugin->Unload();
    EXPECT_EQ(csh::StringSuite::RegisteredCount(), handlesBefore);
}

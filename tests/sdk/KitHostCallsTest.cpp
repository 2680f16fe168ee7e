// The kit's host calls: nothing reaches a suite whose table or channel reference is missing,
// and the loudest-meter call asks the host for no more meters than it has room for.

#include <mirvasdk/kit/HostCalls.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kit = mirvasdk::kit;

namespace {

// What the fake suites were asked; one per test.
struct Calls {
    std::vector<std::string> names;
    MIRVASDK_U32 meterChannels = 0;
    MIRVASDK_U32 meterAsked = 0;
} gCalls;

auto* const kTransport = reinterpret_cast<MIRVASDK_ControlSurfaceHostTransport*>(0x10);
auto* const kMixer = reinterpret_cast<MIRVASDK_ControlSurfaceHostMixer*>(0x20);

MIRVASDK_ControlSurfaceHostMixerSuite1 FakeMixer()
{
    MIRVASDK_ControlSurfaceHostMixerSuite1 suite{};
    suite.GetChannelCount = [](MIRVASDK_ControlSurfaceHostMixer* mixer, MIRVASDK_U32* count) {
        gCalls.names.push_back("GetChannelCount");
        *count = 3;
        return mixer == kMixer ? MIRVASDK_Success : MIRVASDK_BadParameter;
    };
    suite.SetChannelFader = [](MIRVASDK_ControlSurfaceHostMixer*, MIRVASDK_U32, MIRVASDK_F32) {
        gCalls.names.push_back("SetChannelFader");
        return MIRVASDK_Success;
    };
    suite.GetChannelNumChannels = [](MIRVASDK_ControlSurfaceHostMixer*, MIRVASDK_U32, MIRVASDK_U32* channels) {
        *channels = gCalls.meterChannels;
        return MIRVASDK_Success;
    };
    suite.GetChannelMeterValues = [](MIRVASDK_ControlSurfaceHostMixer*, MIRVASDK_U32, MIRVASDK_U32 count,
                                     MIRVASDK_F32* values) {
        gCalls.meterAsked = count;
        for (MIRVASDK_U32 i = 0; i < count; ++i)
            values[i] = i == 2 ? 0.75f : 0.25f;
        return MIRVASDK_Success;
    };
    return suite;
}

MIRVASDK_ControlSurfaceHostTransportSuite1 FakeTransport()
{
    MIRVASDK_ControlSurfaceHostTransportSuite1 suite{};
    suite.Play = [](MIRVASDK_ControlSurfaceHostTransport* transport) {
        gCalls.names.push_back(transport == kTransport ? "Play" : "Play elsewhere");
        return MIRVASDK_Success;
    };
    return suite;
}

class KitHostCallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCalls = Calls{};
        services.mixer.Publish(&mixer);
        services.transport.Publish(&transport);
    }
    MIRVASDK_ControlSurfaceHostMixerSuite1 mixer = FakeMixer();
    MIRVASDK_ControlSurfaceHostTransportSuite1 transport = FakeTransport();
    kit::HostServices services;
    kit::HostCalls host;
};

// Unconnected, and connected to suites without their channel reference: every getter says
// no and no suite is called (the commands, markers and strings are absent throughout).
TEST_F(KitHostCallsTest, NothingReachesASuiteWithoutItsReference)
{
    for (const kit::HostCalls::Refs& refs : {kit::HostCalls::Refs{}, kit::HostCalls::Refs{&services}}) {
        host.SetRefs(refs);
        std::uint32_t n = 0;
        float f = 0;
        bool b = false;
        std::string text;
        EXPECT_FALSE(host.GetChannelCount(n));
        EXPECT_FALSE(host.GetFader(1, f));
        EXPECT_FALSE(host.GetChannelState(1, 0, b));
        EXPECT_FALSE(host.GetChannelName(1, text));
        EXPECT_FALSE(host.GetMeter(1, f));
        EXPECT_FALSE(host.GetParameterName(1, 0, 0, text));
        EXPECT_FALSE(host.GetComponentBypass(1, 0, b));
        EXPECT_FALSE(host.GetTimeDisplay(0, text));
        EXPECT_FALSE(host.GetMarkerCount(n));
        EXPECT_FALSE(host.GetMarkerName(0, text));
        host.SetFader(1, 0.5f);
        host.Transport(kit::TransportAction::Play);
        host.Navigate(0, 1);
        host.ExecuteCommand("", "id");
        host.GotoMarker(0);
    }
    EXPECT_TRUE(gCalls.names.empty());
}

TEST_F(KitHostCallsTest, ConnectedCallsGoToTheirReference)
{
    host.SetRefs({&services, kTransport, kMixer});
    std::uint32_t count = 0;
    EXPECT_TRUE(host.GetChannelCount(count));
    EXPECT_EQ(count, 3u);
    host.SetFader(1, 0.5f);
    host.Press(&MIRVASDK_ControlSurfaceHostTransportSuite1::Play);
    EXPECT_EQ(gCalls.names, (std::vector<std::string>{"GetChannelCount", "SetChannelFader", "Play"}));
}

TEST_F(KitHostCallsTest, TheLoudestMeterAsksForNoMoreThanItHolds)
{
    host.SetRefs({&services, nullptr, kMixer});
    struct Case {
        MIRVASDK_U32 reported, asked;
        float loudest;
    };
    for (const Case& c : {Case{12, kit::HostCalls::kMaxMeters, 0.75f}, Case{0, 1, 0.25f}, Case{3, 3, 0.75f}}) {
        gCalls.meterChannels = c.reported;
        float value = -1;
        ASSERT_TRUE(host.GetMeter(1, value)) << c.reported;
        EXPECT_EQ(gCalls.meterAsked, c.asked) << c.reported;
        EXPECT_FLOAT_EQ(value, c.loudest) << c.reported;
    }
}

} // namespace

#include <mirvasdk/MIRVASDK.h>

#include <gtest/gtest.h>

#include <cstddef>

namespace {

constexpr std::size_t Slot(std::size_t offset) { return offset / sizeof(void (*)()) + 1; }

TEST(Abi, ResultCodesReadAsBigEndianCharacters)
{
    const auto chars = [](MIRVASDK_Result r) {
        const auto u = static_cast<std::uint32_t>(r);
        return std::string{char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
    };
    EXPECT_EQ(chars(MIRVASDK_Unimplemented), "!IMP");
    EXPECT_EQ(chars(MIRVASDK_BadParameter), "Parm");
    EXPECT_EQ(chars(MIRVASDK_StringNotFound), "stnf");
    EXPECT_EQ(chars(MIRVASDK_StringBufferTooSmall), "sbts");
    EXPECT_EQ(MIRVASDK_OutOfMemory, -148);
}

TEST(Abi, TablesHaveTheirEntryCounts)
{
    EXPECT_EQ(sizeof(MIRVASDK_ControlSurfacePluginFuncs), 5 * sizeof(void*));
    EXPECT_EQ(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceHostSuite1), 4u);
    EXPECT_EQ(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceHostTransportSuite1), 21u);
    EXPECT_EQ(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceHostMixerSuite1), 38u);
    EXPECT_EQ(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceHostCommandSuite1), 4u);
    EXPECT_EQ(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceHostMarkerSuite1), 3u);
    EXPECT_EQ(MIRVASDK_SUITE_ENTRIES(MIRVASDK_StringSuite1), 5u);
    EXPECT_EQ(sizeof(MIRVASDK_Boolean), 1u);
    EXPECT_EQ(sizeof(MIRVASDK_String), 16u);
}

// Spot checks of entry positions where an ordering mistake is easy to make.
TEST(Abi, EntriesSitAtTheirPositions)
{
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceHostSuite1, GetTransportRef)), 4u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceHostTransportSuite1, Play)), 6u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceHostTransportSuite1, JogDial)), 16u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceHostTransportSuite1, GetTimeDisplayString)), 17u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceHostTransportSuite1, GetSoloState)), 21u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceHostMixerSuite1, GetChannelMeterValues)), 18u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceHostMixerSuite1, GetChannelName)), 20u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceHostMixerSuite1, GetComponentParameterDisplay)), 27u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceHostMixerSuite1, ShowComponentUI)), 33u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceHostMixerSuite1, GetTrackControlsMode)), 38u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceHostCommandSuite1, Navigate)), 1u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceHostCommandSuite1, ExecuteCommand)), 4u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceHostMarkerSuite1, GotoMarker)), 3u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_StringSuite1, AllocateFromUTF16)), 4u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfacePluginFuncs, GetSuiteList)), 5u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfacePluginSuite1, RunSettingsDialog)), 8u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfacePluginSuite1, Resume)), 10u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceSuite1, GetCommandRef)), 6u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceTransportSuite1, SetTimeDisplay)), 8u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceMixerSuite1, SetComponentParameter)), 10u);
    EXPECT_EQ(Slot(offsetof(MIRVASDK_ControlSurfaceCommandSuite1, GetUserButtonCommand)), 5u);
}

} // namespace

#include "ProjectModel.h"
#include "RefCommand.h"
#include "RefMixer.h"
#include "RefOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zorrefapp {
namespace {

TEST(ProjectModelTest, TimecodeCountsWholeFrames)
{
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "00:00:00:00"},     {0.039, "00:00:00:00"},    {0.04, "00:00:00:01"},
        {59.99, "00:00:59:24"},   {3600 + 61.5, "01:01:01:12"}, {-3.0, "00:00:00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(ProjectModel::FormatTimecode(seconds), text) << seconds;
}

TEST(ProjectModelTest, PlayheadFollowsTheClockAndTheTransport)
{
    double now = 100.0;
    ProjectModel model([&] { return now; });
    std::vector<ProjectModel::Change> changes;
    model.SetChangeHandler([&](ProjectModel::Change c) { changes.push_back(c); });

    now += 5;
    EXPECT_EQ(model.GetTransport().position, 0.0) << "stopped: nothing moves";
    model.Play();
    now += 2;
    EXPECT_DOUBLE_EQ(model.GetTransport().position, 2.0);
    model.Pause();
    now += 3;
    EXPECT_DOUBLE_EQ(model.GetTransport().position, 2.0);
    model.Pause();
    model.BeginRewind();
    now += 1;
    EXPECT_DOUBLE_EQ(model.GetTransport().position, 0.0) << "four times back, stopping at zero";
    model.EndRewind();
    model.GotoNext();
    EXPECT_DOUBLE_EQ(model.GetTransport().position, 12.0);
    model.Jog(25);
    EXPECT_DOUBLE_EQ(model.GetTransport().position, 13.0);
    model.GotoPrevious();
    EXPECT_DOUBLE_EQ(model.GetTransport().position, 12.0);
    model.Stop();
    EXPECT_FALSE(model.GetTransport().playing);
    EXPECT_EQ(changes.size(), 9u);
    EXPECT_TRUE(std::all_of(changes.begin(), changes.end(),
                            [](ProjectModel::Change c) { return c == ProjectModel::Change::Transport; }));
}

TEST(ProjectModelTest, MixerRejectsWhatItCannotHold)
{
    ProjectModel model([] { return 0.0; });
    EXPECT_FALSE(model.SetFader(999, 0.5f));
    EXPECT_FALSE(model.SetFader(ProjectModel::kFirstChannelID, std::nanf("")));
    EXPECT_TRUE(model.SetFader(ProjectModel::kFirstChannelID, 7.f));
    ChannelSnapshot channel;
    ASSERT_TRUE(model.GetChannel(ProjectModel::kFirstChannelID, channel));
    EXPECT_EQ(channel.fader, 1.f) << "clamped";
    float meters[2];
    EXPECT_FALSE(model.GetMeters(ProjectModel::kFirstChannelID, 2, meters)) << "a mono channel has one meter";
    EXPECT_TRUE(model.GetMeters(ProjectModel::kMasterID, 2, meters));
    EXPECT_EQ(meters[0], 0.f) << "silence while stopped";
}

// A grown session through the mixer suite's entries as a surface calls them: channel count
// and generated names, pan and the two sends beside the EQ, and what is refused.
TEST(ProjectModelTest, AGrownSessionOffersPanAndSendsThroughTheComponentEntries)
{
    ProjectModel model([] { return 0.0; }, 128);
    int mixerChanges = 0;
    model.SetChangeHandler([&](ProjectModel::Change c) { mixerChanges += c == ProjectModel::Change::Mixer; });
    RefMixer mixer(model);
    MIRVASDK_U32 count = 0, id = 0;
    ASSERT_EQ(mixer.GetChannelCount(&count), MIRVASDK_Success);
    EXPECT_EQ(count, 128u);
    ASSERT_EQ(mixer.GetChannelIDForIndex(127, &id), MIRVASDK_Success);
    EXPECT_EQ(mixer.GetChannelIDForIndex(128, &id), MIRVASDK_BadParameter);
    const std::pair<std::uint32_t, std::string> names[] = {{0, "Dialog 1"}, {8, "Track 9"}, {127, "Track 128"}};
    for (const auto& [index, name] : names) {
        zorcore::UString text;
        ASSERT_EQ(mixer.GetChannelName(ProjectModel::kFirstChannelID + index, 0, text), MIRVASDK_Success);
        EXPECT_EQ(zorcore::UTF16to8(text), name);
    }

    const std::uint32_t mono = ProjectModel::kFirstChannelID, stereo = ProjectModel::kFirstChannelID + 4;
    const std::uint32_t master = ProjectModel::kMasterID;
    struct Case {
        std::uint32_t channel, component;
        bool has;
        const char* name;
        std::uint32_t parameters;
    };
    const Case cases[] = {
        {mono, ZORREFAPP_COMPONENT_EQ, true, "Channel EQ", 3},   {mono, ZORREFAPP_COMPONENT_PAN, true, "Pan", 1},
        {stereo, ZORREFAPP_COMPONENT_PAN, true, "Balance", 1},   {mono, ZORREFAPP_COMPONENT_SEND_2, true, "Send 2", 2},
        {master, ZORREFAPP_COMPONENT_PAN, true, "Balance", 1},   {master, ZORREFAPP_COMPONENT_SEND_1, false, "", 0},
        {mono, ZORREFAPP_COMPONENT_COUNT, false, "", 0},
    };
    for (const Case& c : cases) {
        MIRVASDK_U8 has = 9;
        ASSERT_EQ(mixer.HasComponent(c.channel, c.component, &has), MIRVASDK_Success);
        EXPECT_EQ(has != 0, c.has) << c.channel << "/" << c.component;
        zorcore::UString name;
        MIRVASDK_U32 parameters = 0;
        EXPECT_EQ(mixer.GetComponentName(c.channel, c.component, 0, name) == MIRVASDK_Success, c.has);
        EXPECT_EQ(zorcore::UTF16to8(name), c.name);
        EXPECT_EQ(mixer.GetComponentParameterCount(c.channel, c.component, &parameters) == MIRVASDK_Success, c.has);
        EXPECT_EQ(parameters, c.parameters);
    }

    // Pan: set, spin, shown as a side and a percentage; clamped, and refused when not finite.
    auto display = [&](std::uint32_t component, std::uint32_t parameter) {
        zorcore::UString text;
        EXPECT_EQ(mixer.GetComponentParameterDisplay(mono, component, parameter, 0, text), MIRVASDK_Success);
        return zorcore::UTF16to8(text);
    };
    EXPECT_EQ(display(ZORREFAPP_COMPONENT_PAN, 0), "C");
    EXPECT_EQ(mixer.SetComponentParameterValue(mono, ZORREFAPP_COMPONENT_PAN, 0, 0.3f), MIRVASDK_Success);
    EXPECT_EQ(display(ZORREFAPP_COMPONENT_PAN, 0), "L40");
    EXPECT_EQ(mixer.SpinComponentParameterValue(mono, ZORREFAPP_COMPONENT_PAN, 0, 5.f), MIRVASDK_Success);
    EXPECT_EQ(display(ZORREFAPP_COMPONENT_PAN, 0), "R100");
    EXPECT_EQ(mixer.SetComponentParameterValue(mono, ZORREFAPP_COMPONENT_PAN, 0, std::nanf("")),
              MIRVASDK_BadParameter);
    EXPECT_EQ(mixer.SetComponentParameterValue(mono, ZORREFAPP_COMPONENT_PAN, 1, 0.5f), MIRVASDK_BadParameter);
    MIRVASDK_U8 bypass = 0;
    EXPECT_EQ(mixer.SetComponentBypass(mono, ZORREFAPP_COMPONENT_PAN, 1), MIRVASDK_BadParameter) << "pan has none";

    // A send: level and on/off; bypass is off. The master has none to set.
    EXPECT_EQ(display(ZORREFAPP_COMPONENT_SEND_1, ZORREFAPP_SEND_PARAMETER_ON), "Off");
    EXPECT_EQ(mixer.SetComponentParameterValue(mono, ZORREFAPP_COMPONENT_SEND_1, ZORREFAPP_SEND_PARAMETER_LEVEL, 0.75f),
              MIRVASDK_Success);
    EXPECT_EQ(mixer.SetComponentParameterValue(mono, ZORREFAPP_COMPONENT_SEND_1, ZORREFAPP_SEND_PARAMETER_ON, 1.f),
              MIRVASDK_Success);
    EXPECT_EQ(display(ZORREFAPP_COMPONENT_SEND_1, ZORREFAPP_SEND_PARAMETER_LEVEL), "0.75");
    ASSERT_EQ(mixer.GetComponentBypass(mono, ZORREFAPP_COMPONENT_SEND_1, &bypass), MIRVASDK_Success);
    EXPECT_EQ(bypass, 0);
    EXPECT_EQ(mixer.SetComponentBypass(mono, ZORREFAPP_COMPONENT_SEND_1, 1), MIRVASDK_Success);
    EXPECT_EQ(display(ZORREFAPP_COMPONENT_SEND_1, ZORREFAPP_SEND_PARAMETER_ON), "Off");
    EXPECT_EQ(mixer.SetComponentParameterValue(master, ZORREFAPP_COMPONENT_SEND_1, 0, 0.5f), MIRVASDK_BadParameter);
    ChannelSnapshot channel;
    ASSERT_TRUE(model.GetChannel(mono, channel));
    EXPECT_EQ(channel.pan, 1.f);
    EXPECT_EQ(channel.sendLevel[0], 0.75f);
    EXPECT_FALSE(channel.sendOn[0]);
    EXPECT_EQ(channel.sendLevel[1], 0.f);
    EXPECT_EQ(mixerChanges, 5) << "each accepted change is told, no refused one";
}

TEST(ProjectModelTest, ChannelsOptionTakesOneToTheMaximum)
{
    const std::pair<const char*, bool> cases[] = {{"1", true},  {"128", true}, {"1024", true}, {"0", false},
                                                  {"1025", false}, {"-3", false}, {"12x", false}, {"", false}};
    for (const auto& [text, ok] : cases) {
        const char* argv[] = {"zorrefapp", "--channels", text};
        RefOptions options;
        std::string error;
        EXPECT_EQ(RefOptions::Parse(3, argv, options, error), ok) << text;
        if (ok)
            EXPECT_EQ(std::to_string(options.channels), text);
        else
            EXPECT_NE(error.find("--channels"), std::string::npos) << error;
    }
    RefOptions defaults;
    EXPECT_EQ(defaults.channels, 8u);
}

TEST(ProjectModelTest, CommandsActAndAreRemembered)
{
    ProjectModel model([] { return 0.0; });
    EXPECT_FALSE(model.ExecuteCommand("no.such.command"));
    EXPECT_EQ(model.GetLastCommand(), "");
    EXPECT_TRUE(model.ExecuteCommand("mixer.selectNext"));
    EXPECT_TRUE(model.ExecuteCommand("mixer.muteSelected"));
    bool muted = false;
    ASSERT_TRUE(model.GetState(ProjectModel::kFirstChannelID + 1, ChannelState::Mute, muted));
    EXPECT_TRUE(muted);
    EXPECT_TRUE(model.ExecuteCommand("transport.gotoEnd"));
    EXPECT_DOUBLE_EQ(model.GetTransport().position, 60.0);
    EXPECT_EQ(model.GetLastCommand(), "transport.gotoEnd");
}

TEST(RefCommandTest, EveryCommandRunsAndIsOfferedForButtons)
{
    const std::vector<zorcontrolsurfacehost::AssignableCommand> offered = RefAssignableCommands();
    ASSERT_EQ(offered.size(), RefCommandList().size());
    ASSERT_GE(offered.size(), 30u);
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const RefCommand& command = RefCommandList()[i];
        SCOPED_TRACE(command.commandID);
        EXPECT_EQ(offered[i].commandID, zorcore::UTF8to16(command.commandID));
        EXPECT_EQ(offered[i].contextName, zorcore::UTF8to16(command.contextName));
        EXPECT_FALSE(offered[i].commandName.empty());
        EXPECT_FALSE(offered[i].description.empty());
        ProjectModel model([] { return 0.0; });
        EXPECT_TRUE(model.ExecuteCommand(command.commandID));
        EXPECT_EQ(model.GetLastCommand(), command.commandID);
    }
}

} // namespace
} // namespace zorrefapp

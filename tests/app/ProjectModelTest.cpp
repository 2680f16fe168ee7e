#include "ProjectModel.h"
#include "RefCommand.h"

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

// The kit's plug-in bases: the transport suite's setters reach one hook with their own lamp,
// and a surface answers the user-button entries from the buttons it offers.

#include <mirvasdk/kit/NumberedButtons.h>
#include <mirvasdk/kit/SurfacePluginBase.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using mirvasdk::kit::TransportLamp;

struct Button {
    std::string commandData;
    std::string commandID;
};

// What NumberedButtons keeps the commands in: a surface's core.
struct Store {
    std::vector<Button> buttons = std::vector<Button>(3);
    void SetButton(std::size_t index, Button button) { buttons.at(index) = std::move(button); }
    Button GetButton(std::size_t index) const { return buttons.at(index); }
};

class Surface : public mirvasdk::kit::SurfacePluginBase {
public:
    Surface() : SurfacePluginBase({}) {}

    std::string GetPluginID() const override { return "test.surface"; }
    std::string GetPluginDisplayString() const override { return "Test Surface"; }

    MIRVASDK_Result OnTransportState(TransportLamp lamp, bool state) override
    {
        heard.emplace_back(lamp, state);
        return MIRVASDK_Success;
    }
    // A setter of its own still wins over the hook.
    MIRVASDK_Result SetPauseState(bool) override { return MIRVASDK_BadParameter; }

    void Offer() { OfferButtons(offered); }

    std::vector<std::pair<TransportLamp, bool>> heard;
    Store store;
    mirvasdk::kit::NumberedButtons::Stored<Store> offered{mirvasdk::kit::NumberedButtons(3), store};

private:
    void StartSurface() override {}
    void StopSurface() override {}
};

TEST(KitSurfacePluginTest, EachTransportSetterTellsTheHookItsLamp)
{
    Surface surface;
    EXPECT_EQ(surface.SetStopState(true), MIRVASDK_Success);
    EXPECT_EQ(surface.SetPlayState(false), MIRVASDK_Success);
    EXPECT_EQ(surface.SetRecordState(true), MIRVASDK_Success);
    EXPECT_EQ(surface.SetRewindState(false), MIRVASDK_Success);
    EXPECT_EQ(surface.SetForwardState(true), MIRVASDK_Success);
    EXPECT_EQ(surface.SetCycleState(false), MIRVASDK_Success);
    EXPECT_EQ(surface.SetPauseState(true), MIRVASDK_BadParameter);
    const std::vector<std::pair<TransportLamp, bool>> expected = {
        {TransportLamp::Stop, true},     {TransportLamp::Play, false},   {TransportLamp::Record, true},
        {TransportLamp::Rewind, false},  {TransportLamp::Forward, true}, {TransportLamp::Cycle, false}};
    EXPECT_EQ(surface.heard, expected);

    // Without the hook a plug-in has no transport lamps, as before.
    struct Bare : mirvasdk::kit::ControlSurfacePluginBase {
        std::string GetPluginID() const override { return "bare"; }
        std::string GetPluginDisplayString() const override { return "Bare"; }
    } bare;
    EXPECT_EQ(bare.SetCycleState(true), MIRVASDK_Unimplemented);
}

TEST(KitSurfacePluginTest, UserButtonsAnswerFromTheOfferedRow)
{
    Surface surface;
    std::string id, data, command;
    EXPECT_EQ(surface.GetUserButtonCount(), 0u);
    EXPECT_FALSE(surface.GetUserButtonID(0, id));
    EXPECT_FALSE(surface.SetUserButtonCommand("button1", "data", "cmd"));

    surface.Offer();
    EXPECT_EQ(surface.GetUserButtonCount(), 3u);
    EXPECT_TRUE(surface.GetUserButtonID(2, id));
    EXPECT_EQ(id, "button3");
    EXPECT_FALSE(surface.GetUserButtonID(3, id));
    EXPECT_TRUE(surface.GetUserButtonDisplayName("button2", id));
    EXPECT_EQ(id, "User Button 2");
    EXPECT_TRUE(surface.SetUserButtonCommand("button2", "data", "cmd"));
    EXPECT_EQ(surface.store.buttons[1].commandData, "data");
    EXPECT_TRUE(surface.GetUserButtonCommand("button2", data, command));
    EXPECT_EQ(data + "|" + command, "data|cmd");
    EXPECT_FALSE(surface.SetUserButtonCommand("button4", "data", "cmd"));
    EXPECT_FALSE(surface.GetUserButtonCommand("user1", data, command));
}

} // namespace

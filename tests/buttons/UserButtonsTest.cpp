#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>

#include <gtest/gtest.h>

using namespace zorcontrolsurfacehost;

namespace {

ControlSurfaceUserButtonAssignment Button(std::u16string id, std::u16string command = u"")
{
    return {id, u"Name " + id, u"data " + id, std::move(command)};
}

TEST(UserButtons, EmptyByDefault)
{
    const ControlSurfaceUserButtons buttons;
    EXPECT_TRUE(buttons.Empty());
    EXPECT_EQ(buttons.Size(), 0u);
    EXPECT_EQ(buttons.GetButtonAssignmentForID(u""), nullptr);
    EXPECT_EQ(buttons.GetButtonAssignmentForID(u"1"), nullptr);
}

TEST(UserButtons, KeepsInsertionOrderAndCopiesDeeply)
{
    const std::vector<ControlSurfaceUserButtonAssignment> source = {Button(u"F1"), Button(u"F2", u"cmd.play")};
    ControlSurfaceUserButtons buttons(source);
    ASSERT_EQ(buttons.Size(), 2u);
    EXPECT_FALSE(buttons.Empty());
    EXPECT_EQ(buttons[0], source[0]);
    EXPECT_EQ(buttons.GetButtonAssignmentAt(1), source[1]);

    ControlSurfaceUserButtons copy(buttons);
    ControlSurfaceUserButtons assigned;
    assigned = buttons;
    buttons[0].commandID = u"changed";
    buttons.GetButtonAssignmentAt(1).commandID = u"ignored"; // a copy
    EXPECT_EQ(buttons[1].commandID, u"cmd.play");
    EXPECT_EQ(copy[0].commandID, u"");
    EXPECT_EQ(assigned[0].commandID, u"");

    buttons.Clear();
    EXPECT_TRUE(buttons.Empty());
    EXPECT_EQ(copy.Size(), 2u);
}

TEST(UserButtons, LookupIsExactAndFindsTheFirstOfRepeatedIDs)
{
    ControlSurfaceUserButtons buttons({Button(u"Ab"), Button(u"A"), Button(u"A", u"second"), Button(u"")});
    const auto& constButtons = buttons;

    EXPECT_EQ(buttons.GetButtonAssignmentForID(u"A"), &buttons[1]);
    EXPECT_EQ(constButtons.GetButtonAssignmentForID(u"A"), &buttons[1]);
    EXPECT_EQ(buttons.GetButtonAssignmentForID(u"Ab"), &buttons[0]);
    EXPECT_EQ(buttons.GetButtonAssignmentForID(u""), &buttons[3]);
    for (const std::u16string miss : {u"a", u"AB", u"A ", u"b"})
        EXPECT_EQ(buttons.GetButtonAssignmentForID(miss), nullptr) << zorcore::UTF16to8(miss);

    buttons.GetButtonAssignmentForID(u"A")->commandID = u"bound";
    EXPECT_EQ(buttons[1].commandID, u"bound");
    EXPECT_EQ(buttons[2].commandID, u"second");
}

} // namespace

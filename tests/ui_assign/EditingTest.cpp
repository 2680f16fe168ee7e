// Editing as a person does it: typing in the find field, dragging commands onto buttons,
// removing bindings with the keyboard, closing the dialog.
#include "AssignTestSupport.h"
#include "../support/ScratchFolder.h"

#include <zorui/DropAction.h>
#include <zorui/OS_ReceivedData.h>
#include <zorui/UI_Dialog.h>
#include <zorui/UI_SearchBox.h>
#include <zorui/testing/TestDriver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace assigntest {
namespace {

using zorcore::UString;
using zorui::TestDriver;
using zorui::UI_MultiColumnTree;

const UString kDragType = u"Orvendel/ControlSurfaceButtonAssignmentDialog/CommandListRowDragType";

// Runs the dialog modally with the script; the script closes it.
int RunDialog(ControlSurfaceButtonAssignmentDialog& dialog, const std::function<void(TestDriver&)>& script)
{
    TestDriver driver(5000);
    driver.OnNextModal(script);
    const int response = dialog.RunModal();
    EXPECT_EQ(driver.IdleTimeouts(), 0u);
    return response;
}

std::size_t HostIndexOf(ControlSurfaceButtonAssignmentDialog& dialog, const UString& commandID)
{
    const std::vector<UString> ids = Access::HostCommandIDs(dialog);
    const auto it = std::find(ids.begin(), ids.end(), commandID);
    if (it == ids.end())
        throw std::runtime_error("command not listed: " + Utf8(commandID));
    return static_cast<std::size_t>(it - ids.begin());
}

UString CommandOf(const ControlSurfaceUserButtons& buttons, const UString& buttonID)
{
    return buttons.GetButtonAssignmentForID(buttonID)->commandID;
}

// ---- find field ----

std::vector<AssignableCommand> FilterCommands()
{
    return {
        Command("c1", "Transport", "play", "Play", "Starts playback"),
        Command("c1", "Transport", "playsel", "Play Selection", ""),
        Command("c2", "Editing", "ripple", "Ripple Delete", "Closes the gap"),
        Command("c3", "Mixer", "eq", "\xC3\x89galiseur", "Opens the equaliser"), // Égaliseur
        Command("c3", "Mixer", "mute", "Mute", ""),
        Command("c4", "Markers", "noname", "", "Play marker"),
        Command("c4", "Markers", "addm", "Add Marker", ""),
    };
}

struct FindCase {
    const char* name;
    UString typed;
    std::vector<UString> listed; // commandIDs, top to bottom
};

class FindField : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindField, ListsWhatMatchesInCommandOrder)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    const DialogPtr dialog = MakeDialog(FilterCommands(), buttons);
    std::vector<UString> listed;
    RunDialog(*dialog, [&](TestDriver& d) {
        d.TypeText("FindTextEdit", GetParam().typed);
        listed = Access::HostCommandIDs(*dialog);
        d.PressCancel();
    });
    EXPECT_EQ(listed, GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    AssignmentDialog, FindField,
    ::testing::Values(
        // A command without a name is never listed, even when its description matches.
        // Until something is typed the list keeps the order it opened with, sorted by name.
        FindCase{"nothingTyped", u"", {u"addm", u"mute", u"play", u"playsel", u"ripple", u"eq"}},
        FindCase{"asciiCaseFolds", u"pLaY", {u"play", u"playsel"}},
        FindCase{"trailingSpaceMustFollow", u"play ", {u"playsel"}},
        FindCase{"acrossWords", u"le De", {u"ripple"}},
        FindCase{"insideWords", u"arke", {u"addm"}},
        FindCase{"descriptionOnly", u"GAP", {u"ripple"}},
        FindCase{"contextOnly", u"mixer", {u"eq", u"mute"}},
        // U+00C9 and U+00E9 are not folded into each other.
        FindCase{"accentedSmallDoesNotMatchCapital", u"\u00E9gal", {}},
        FindCase{"accentedCapitalWithAsciiFolding", u"\u00C9GAL", {u"eq"}},
        FindCase{"longerThanEveryText", u"Play Selection and everything after", {}},
        FindCase{"identifiersAreNotSearched", u"playsel", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssignmentDialogFind, TypingRebuildsInCommandOrderAndScrollsToTheTop)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    const std::vector<AssignableCommand> commands = RealisticCommands();
    const DialogPtr dialog = MakeDialog(commands, buttons);
    UI_MultiColumnTree& host = Access::HostList(*dialog);
    std::vector<UString> afterTyping;
    float scrollBefore = 0.0f;
    float scrollAfterClick = -1.0f;
    float scrollAfter = -1.0f;
    std::uint32_t sortsBefore = 0;
    RunDialog(*dialog, [&](TestDriver& d) {
        d.WheelAt(d.CenterOf(host), 40.0f);
        scrollBefore = host.GetScrollOffset();
        // Entering the field is no change of its text: the list stays as it is.
        d.Click("FindTextEdit");
        scrollAfterClick = host.GetScrollOffset();
        sortsBefore = host.GetLayoutCount();
        d.TypeKeys(u"track");
        afterTyping = Access::HostCommandNames(*dialog);
        scrollAfter = host.GetScrollOffset();
        d.PressCancel();
    });
    EXPECT_GT(scrollBefore, 0.0f);
    EXPECT_EQ(scrollAfterClick, scrollBefore);
    EXPECT_EQ(scrollAfter, 0.0f);
    EXPECT_GT(host.GetLayoutCount(), sortsBefore);

    // Vector order (Record for "armed tracks", Mute, Solo, then Arm 1..60), not the sorted
    // order the list opened with.
    std::vector<UString> expected{u"Record", u"Mute Track", u"Solo Track"};
    for (int i = 1; i <= 60; ++i)
        expected.push_back(zorcore::UTF8to16("Arm Track " + std::to_string(i)));
    EXPECT_EQ(afterTyping, expected);
}

TEST(AssignmentDialogFind, BackspaceAndClearingWidenTheListAgain)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    const DialogPtr dialog = MakeDialog(FilterCommands(), buttons);
    std::vector<std::size_t> counts;
    RunDialog(*dialog, [&](TestDriver& d) {
        d.TypeText("FindTextEdit", u"playx");
        counts.push_back(Access::HostCommandIDs(*dialog).size());
        d.PressKey(zorui::kKeyboardCode_Backspace);
        counts.push_back(Access::HostCommandIDs(*dialog).size());
        d.PressKey(zorui::kKeyboardCode_Escape); // clears the field
        counts.push_back(Access::HostCommandIDs(*dialog).size());
        d.PressCancel();
    });
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 2, 6}));
    // The buttons were never touched by typing.
    EXPECT_EQ(CommandOf(buttons, u"btn.f1"), u"cmd.transport.play");
}

TEST(AssignmentDialogSort, AHeaderClickSortsByThatColumnsTexts)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    const DialogPtr dialog = MakeDialog(RealisticCommands(), buttons);
    UI_MultiColumnTree& host = Access::HostList(*dialog);
    std::vector<UString> contexts;
    RunDialog(*dialog, [&](TestDriver& d) {
        // The middle of the Context header cell (position 1).
        const float left = host.GetColumnDisplayWidth(0);
        d.ClickAt(host.UI_LocalToWindow({left + host.GetColumnDisplayWidth(1) / 2.0f, 10.0f}));
        for (std::size_t i = 0; i < host.GetDisplayedRows().size(); ++i)
            contexts.push_back(Access::HostRow(*dialog, i)[1]);
        d.PressCancel();
    });
    EXPECT_EQ(host.GetSortColumn(), 1u);
    ASSERT_FALSE(contexts.empty());
    EXPECT_TRUE(std::is_sorted(contexts.begin(), contexts.end()));
    EXPECT_EQ(contexts.front(), u"Editing");
}

// ---- drag and drop ----

TEST(AssignmentDialogDrag, DroppingACommandOnButtonsBindsThem)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    const DialogPtr dialog = MakeDialog(RealisticCommands(), buttons);
    UI_MultiColumnTree& list = Access::ButtonList(*dialog);
    std::vector<UString> f1Row;
    float commandWidth = 0.0f;
    const float buttonWidth = list.GetColumnWidth(0);
    const int response = RunDialog(*dialog, [&](TestDriver& d) {
        // Replaces F1's Play; no question asked.
        d.DragRow("HostCommandList", HostIndexOf(*dialog, u"cmd.project.render"), "ButtonCommandList", 0);
        f1Row = Access::ButtonRow(*dialog, 0);
        // One command on two buttons.
        d.DragRow("HostCommandList", HostIndexOf(*dialog, u"cmd.edit.ripple"), "ButtonCommandList", 2);
        d.DragRow("HostCommandList", HostIndexOf(*dialog, u"cmd.edit.ripple"), "ButtonCommandList", 3);
        // A filtered list drags what it shows.
        d.TypeText("FindTextEdit", u"razor");
        d.DragRow("HostCommandList", 0, "ButtonCommandList", 6);
        commandWidth = list.GetColumnWidth(1);
        d.PressCancel();
    });
    EXPECT_EQ(response, zorui::kUI_DialogResponse_Cancel);
    EXPECT_EQ(f1Row, (std::vector<UString>{u"F1", u"Render In to Out"}));
    // The Command column grew to "Razor at Playhead".
    EXPECT_EQ(commandWidth, Access::ButtonBestFit(*dialog, 1));
    EXPECT_GT(commandWidth, 100.0f);
    EXPECT_EQ(list.GetColumnWidth(0), buttonWidth);
    // Cancel takes nothing back: every drop went into the list the dialog was given.
    EXPECT_EQ(CommandOf(buttons, u"btn.f1"), u"cmd.project.render");
    EXPECT_EQ(CommandOf(buttons, u"btn.f3"), u"cmd.edit.ripple");
    EXPECT_EQ(CommandOf(buttons, u"btn.f4"), u"cmd.edit.ripple");
    EXPECT_EQ(CommandOf(buttons, u"btn.foot1"), u"cmd.edit.razor");
    EXPECT_EQ(CommandOf(buttons, u"btn.f2"), u"cmd.edit.undo");
    EXPECT_EQ(buttons[0].commandData, u"0x3A");
}

TEST(AssignmentDialogDrag, DropsBesideTheRowsOrOfOtherDataChangeNothing)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    const ControlSurfaceUserButtons before = buttons;
    const DialogPtr dialog = MakeDialog(RealisticCommands(), buttons);
    UI_MultiColumnTree& list = Access::ButtonList(*dialog);
    std::uint32_t foreignEffect = 99;
    std::uint32_t unknownEffect = 99;
    RunDialog(*dialog, [&](TestDriver& d) {
        d.DragRow("HostCommandList", HostIndexOf(*dialog, u"cmd.transport.stop"), "ButtonCommandList", -1);
        foreignEffect = d.DragExternalData(u"text/plain", u"cmd.transport.stop", "ButtonCommandList", 3);
        // Our own type from elsewhere: stored as it comes, even when no command has that ID.
        unknownEffect = d.DragExternalData(kDragType, u"cmd.from.elsewhere", "ButtonCommandList", 5);
        d.PressOK();
    });
    EXPECT_EQ(foreignEffect, zorui::kDropEffect_None);
    EXPECT_EQ(unknownEffect, zorui::kDropEffect_Copy);
    EXPECT_FALSE(list.IsShowingDragFeedback());
    ControlSurfaceUserButtons expected = before;
    expected[5].commandID = u"cmd.from.elsewhere";
    for (std::uint64_t i = 0; i < buttons.Size(); ++i)
        EXPECT_EQ(buttons[i], expected[i]) << "button " << i;
    EXPECT_EQ(Access::ButtonRow(*dialog, 5), (std::vector<UString>{u"F6", u" "}));
}

// The steps of a drag over the upper list, one at a time, as the toolkit delivers them.
TEST(AssignmentDialogDrag, FeedbackFollowsThePointerAndTheDataType)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    const DialogPtr dialog = MakeDialog(RealisticCommands(), buttons);
    UI_MultiColumnTree& list = Access::ButtonList(*dialog);
    using Items = std::vector<zorui::OS_ReceivedData::Item>;
    const zorui::OS_ReceivedData ours(Items{{kDragType, u"cmd.transport.stop"}});
    const zorui::OS_ReceivedData foreign(Items{{u"text/plain", u"cmd.transport.stop"}});
    const Quillo::FloatRect row1 = list.GetRowRect(list.GetDisplayedRows()[1].get());
    const Quillo::FloatPoint onRow1{row1.left + 20.0f, row1.top + 9.0f};
    const Quillo::FloatRect last = list.GetRowRect(list.GetDisplayedRows().back().get());
    const Quillo::FloatPoint belowRows{40.0f, last.Bottom() + 5.0f};

    struct Step {
        zorui::DropAction action;
        const zorui::OS_ReceivedData* data;
        Quillo::FloatPoint where;
        bool accepted;
        std::uint32_t effect; // 77: left as it was
        bool feedback;
        bool rowHighlighted;
    };
    const Step steps[] = {
        {zorui::kDropAction_Enter, &foreign, onRow1, false, 77, false, false},
        {zorui::kDropAction_Enter, &ours, belowRows, false, 0, true, false},
        {zorui::kDropAction_Move, &ours, onRow1, true, 1, true, true},
        {zorui::kDropAction_Move, &foreign, onRow1, false, 77, true, false}, // nothing changes the feedback
        {zorui::kDropAction_Leave, &ours, onRow1, false, 0, false, false},
        {zorui::kDropAction_Enter, nullptr, onRow1, false, 77, false, false},
        {zorui::kDropAction_Drop, &ours, belowRows, false, 0, false, false},
        {zorui::kDropAction_Move, &ours, onRow1, true, 1, true, true},
        {zorui::kDropAction_Drop, &ours, onRow1, true, 1, false, false},
    };
    int index = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        std::uint32_t effect = 77;
        EXPECT_EQ(list.UI_DoDragAction(s.action, s.data, s.where, &effect), s.accepted);
        EXPECT_EQ(effect, s.effect);
        EXPECT_EQ(list.IsShowingDragFeedback(), s.feedback);
        EXPECT_EQ(list.GetDropTargetRow() != nullptr, s.rowHighlighted);
    }
    EXPECT_EQ(CommandOf(buttons, u"btn.f2"), u"cmd.transport.stop");
    EXPECT_EQ(CommandOf(buttons, u"btn.f1"), u"cmd.transport.play");
}

// ---- removal keys ----

struct KeyCase {
    const char* name;
    zorui::KeyboardCode key;
    const char* focus; // node clicked last before the key
    bool clears;
};

class RemovalKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(RemovalKey, ClearsOnlyFromTheUpperList)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    const DialogPtr dialog = MakeDialog(RealisticCommands(), buttons);
    std::vector<UString> f1Row;
    std::size_t rows = 0;
    const int response = RunDialog(*dialog, [&](TestDriver& d) {
        d.SelectRow("ButtonCommandList", 0);
        if (std::string(GetParam().focus) == "HostCommandList")
            d.SelectRow("HostCommandList", 2);
        else if (std::string(GetParam().focus) == "FindTextEdit")
            d.TypeText("FindTextEdit", u"undo");
        d.PressKey(GetParam().key);
        f1Row = Access::ButtonRow(*dialog, 0);
        rows = Access::ButtonList(*dialog).GetRows().size();
        d.PressOK();
    });
    EXPECT_EQ(response, zorui::kUI_DialogResponse_OK);
    EXPECT_EQ(rows, 8u);
    EXPECT_EQ(CommandOf(buttons, u"btn.f1"), GetParam().clears ? u"" : u"cmd.transport.play");
    EXPECT_EQ(f1Row[1], GetParam().clears ? u" " : u"Play");
    EXPECT_EQ(CommandOf(buttons, u"btn.f2"), u"cmd.edit.undo");
}

INSTANTIATE_TEST_SUITE_P(
    AssignmentDialog, RemovalKey,
    ::testing::Values(KeyCase{"deleteOnButtons", zorui::kKeyboardCode_Delete, "ButtonCommandList", true},
                      KeyCase{"backspaceOnButtons", zorui::kKeyboardCode_Backspace, "ButtonCommandList", true},
                      KeyCase{"deleteOnCommands", zorui::kKeyboardCode_Delete, "HostCommandList", false},
                      KeyCase{"backspaceOnCommands", zorui::kKeyboardCode_Backspace, "HostCommandList", false},
                      KeyCase{"backspaceInFind", zorui::kKeyboardCode_Backspace, "FindTextEdit", false},
                      KeyCase{"otherKeyOnButtons", zorui::kKeyboardCode_DownArrow, "ButtonCommandList", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssignmentDialogKeys, RemovingTwiceAndEnterStillEndsWithOK)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    const DialogPtr dialog = MakeDialog(RealisticCommands(), buttons);
    const int response = RunDialog(*dialog, [&](TestDriver& d) {
        d.SelectRow("ButtonCommandList", 1);
        d.PressKey(zorui::kKeyboardCode_Delete);
        d.PressKey(zorui::kKeyboardCode_Delete); // an empty command stays empty
        d.PressKey(zorui::kKeyboardCode_Enter);
    });
    EXPECT_EQ(response, zorui::kUI_DialogResponse_OK);
    EXPECT_EQ(CommandOf(buttons, u"btn.f2"), u"");
    EXPECT_EQ(buttons.Size(), 8u);
}

// ---- the picture ----

// Writes the dialog as a user sees it after a few bindings; ZOR_PICTURES_DIR names the folder
// (the docs' pictures), else a temporary one.
TEST(AssignmentDialogPicture, RendersWithBindingsAndAFilter)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    const DialogPtr dialog = MakeDialog(RealisticCommands(), buttons);
    const zortest::OutputFolder folder("ZOR_PICTURES_DIR", "zor-assign-picture");
    const std::filesystem::path file = folder / "ControlSurfaceButtonAssignmentDialog.png";
    const std::filesystem::path opened = folder / "ControlSurfaceButtonAssignmentDialog-opened.png";
    bool written = false;
    bool writtenOpened = false;
    RunDialog(*dialog, [&](TestDriver& d) {
        writtenOpened = d.RenderToPNG(opened.string());
        d.DragRow("HostCommandList", HostIndexOf(*dialog, u"cmd.marker.add"), "ButtonCommandList", 2);
        d.DragRow("HostCommandList", HostIndexOf(*dialog, u"cmd.project.render"), "ButtonCommandList", 6);
        d.TypeText("FindTextEdit", u"mark");
        d.SelectRow("HostCommandList", 1);
        d.SelectRow("ButtonCommandList", 2);
        written = d.RenderToPNG(file.string());
        d.PressOK();
    });
    EXPECT_TRUE(written);
    EXPECT_TRUE(writtenOpened);
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

} // namespace
} // namespace assigntest

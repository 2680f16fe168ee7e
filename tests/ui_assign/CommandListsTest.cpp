// The dialog as it opens: its layout, the two lists' columns, widths and cell texts.
#include "AssignTestSupport.h"

#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <zorui/UI_Button.h>
#include <zorui/UI_MultiColumnTreeHeaderRow.h>
#include <zorui/UI_SearchBox.h>
#include <zorui/UI_StaticText.h>

#include <pkbroker/PKBroker.h>
#include <quillo/Context.h>
#include <quillo/ImageSurface.h>
#include <quillo/Supplier.h>
#include <zorcore/Dir.h>
#include <zorcore/Error.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace assigntest {
namespace {

using zorcore::UString;
using zorui::UI_MultiColumnTree;

std::vector<UString> Titles(const UI_MultiColumnTree& tree)
{
    std::vector<UString> titles;
    for (std::uint32_t i = 0; i < tree.GetNumberOfColumns(); ++i)
        titles.push_back(tree.GetHeaderRow()->GetColumnTitle(i));
    return titles;
}

TEST(AssignmentDialogLayout, NodesStandWhereTheLayoutPutsThem)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    const DialogPtr dialog = MakeDialog(RealisticCommands(), buttons);
    EXPECT_EQ(dialog->GetTitle(), u"Control Surface Button Assignments");
    EXPECT_EQ(dialog->UI_GetLocalRect().width, 657.0f);
    EXPECT_EQ(dialog->UI_GetLocalRect().height, 515.0f);

    struct Expected {
        const char* id;
        Quillo::FloatRect rect; // in the parent
        std::uint32_t binding;
    };
    const Expected nodes[] = {
        {"ButtonCommandList", {11, 34, 634, 194}, 4}, {"UI_StaticText", {14, 261, 480, 20}, 0},
        {"FindTextEdit", {510, 261, 135, 20}, 5},     {"HostCommandList", {11, 287, 634, 176}, 12},
        {"UI_SubView", {0, 478, 657, 31}, 14},        {"OkButton", {467, 3, 80, 19}, 5},
        {"CancelButton", {561, 3, 80, 19}, 5},
    };
    for (const Expected& e : nodes) {
        SCOPED_TRACE(e.id);
        const auto node = dialog->GetNodeForID(e.id);
        ASSERT_NE(node, nullptr);
        const Quillo::FloatRect r = node->UI_GetLocalRect();
        EXPECT_EQ(r.left, e.rect.left);
        EXPECT_EQ(r.top, e.rect.top);
        EXPECT_EQ(r.width, e.rect.width);
        EXPECT_EQ(r.height, e.rect.height);
        EXPECT_EQ(node->UI_GetLayoutBinding(), e.binding);
    }
    // The root and the upper caption have no identifier: found by their place in the tree.
    const zorui::UI_Node* root = dialog->GetArchiveRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->UI_GetClassName(), u"DialogRoot");
    ASSERT_FALSE(root->UI_GetChildren().empty());
    const auto* caption = dynamic_cast<const zorui::UI_StaticText*>(root->UI_GetChildren().front().get());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetText(), u"Button Assignments:");
    const Quillo::FloatRect captionRect = caption->UI_GetLocalRect();
    EXPECT_EQ((std::vector<float>{captionRect.left, captionRect.top, captionRect.width, captionRect.height}),
              (std::vector<float>{11, 7, 627, 19}));
    for (const char* id : {"ButtonCommandList", "FindTextEdit", "HostCommandList"})
        EXPECT_TRUE(dialog->GetNodeForID(id)->UI_AcceptsFocus()) << id;
    EXPECT_EQ(dialog->GetNodeForIDAs<zorui::UI_StaticText>("UI_StaticText")->GetText(), u"Available Host Commands:");
    EXPECT_EQ(dialog->GetNodeForIDAs<zorui::UI_SearchBox>("FindTextEdit")->GetValue(), u"");
    // The find field is the dialog's own search box, not the toolkit's default one.
    EXPECT_EQ(dialog->GetNodeForID("FindTextEdit")->UI_GetClassName(), u"UI_SearchBox");
    EXPECT_EQ(dialog->GetOKButton(), dialog->GetNodeForID("OkButton").get());
    EXPECT_EQ(dialog->GetCancelButton(), dialog->GetNodeForID("CancelButton").get());
    EXPECT_TRUE(dialog->GetOKButton()->IsDefaultButton());
    EXPECT_EQ(dialog->GetOKButton()->GetText(), u"OK");
    EXPECT_EQ(dialog->GetCancelButton()->GetText(), u"Cancel");
    EXPECT_TRUE(dialog->IsDropTargetBound());
}

TEST(AssignmentDialogLayout, WithoutTheLibraryResourcesConstructionFails)
{
    auto& host = zorcontrolsurfacehost::ControlSurfacePluginHost::GetInstance();
    const zorcore::Dir folder(zorcore::UTF8to16(std::filesystem::temp_directory_path().string()));
    host.Terminate(); // drops the resource manager
    ControlSurfaceUserButtons buttons = DeviceButtons();
    try {
        (void)MakeDialog(RealisticCommands(), buttons);
        ADD_FAILURE() << "the dialog was built without its layout";
    } catch (const zorcore::Error& error) {
        EXPECT_EQ(error.Level(), 1);
        EXPECT_EQ(error.MessageKey(), zorcore::kInvalidTypeConversionError);
    }
    host.Initialize(1, PKBroker_GetBasicSuite(), folder,
                    [](const zorcontrolsurfacehost::ControlSurfacePluginHost::PluginList&) {});
    EXPECT_NO_THROW((void)MakeDialog(RealisticCommands(), buttons));
}

struct ColumnCase {
    const char* name;
    std::vector<AssignableCommand> commands;
    std::vector<UString> titles;
    std::vector<std::uint32_t> autoResizable;
};

class HostColumns : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(HostColumns, ExistByTheTwoFlags)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    const DialogPtr dialog = MakeDialog(GetParam().commands, buttons);
    UI_MultiColumnTree& host = Access::HostList(*dialog);
    EXPECT_EQ(Titles(host), GetParam().titles);
    EXPECT_EQ(host.GetAutoResizableColumns(), GetParam().autoResizable);
    EXPECT_TRUE(host.GetHeaderRow()->IsSortIndicatorShown());
    EXPECT_TRUE(host.GetAllowRowDragging());
    EXPECT_FALSE(host.GetSupportMultipleSelections());
}

INSTANTIATE_TEST_SUITE_P(
    AssignmentDialog, HostColumns,
    ::testing::Values(
        ColumnCase{"all", RealisticCommands(), {u"Command", u"Context", u"Description"}, {1, 0}},
        // A context name without a context ID does not make a Context column.
        ColumnCase{"contextNamesOnly", {Command("", "Transport", "play", "Play", "")}, {u"Command"}, {}},
        ColumnCase{"contextsOnly", {Command("t", "", "play", "Play", "")}, {u"Command", u"Context"}, {}},
        ColumnCase{"descriptionsOnly",
                   {Command("", "", "play", "Play", ""), Command("", "", "stop", "Stop", "Stops")},
                   {u"Command", u"Description"},
                   {1, 0}},
        ColumnCase{"none", {}, {u"Command"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssignmentDialogButtonList, ShowsEveryButtonWithItsCommand)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    const DialogPtr dialog = MakeDialog(RealisticCommands(), buttons);
    UI_MultiColumnTree& list = Access::ButtonList(*dialog);
    EXPECT_EQ(Titles(list), (std::vector<UString>{u"Button", u"Command"}));
    EXPECT_FALSE(list.GetHeaderRow()->IsSortIndicatorShown());
    EXPECT_EQ(list.GetAutoResizableColumns(), std::vector<std::uint32_t>{1});
    EXPECT_TRUE(list.GetSupportDragOverRow());
    EXPECT_FALSE(list.GetSupportNoneSelected());

    const std::vector<std::vector<UString>> expected = {
        {u"F1", u"Play"}, {u"F2", u"Undo"}, {u"F3", u" "}, {u"F4", u" "},
        {u"F5", u" "}, // a command the application no longer offers
        {u"F6", u" "},    {u"Foot Switch 1", u" "}, {u"Foot Switch 2", u" "},
    };
    ASSERT_EQ(list.GetDisplayedRows().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Access::ButtonRow(*dialog, i), expected[i]) << "row " << i;
    // Showing a blank cell leaves the binding alone.
    EXPECT_EQ(buttons.GetButtonAssignmentForID(u"btn.f5")->commandID, u"cmd.removed.long.ago");
}

TEST(AssignmentDialogButtonList, RowsOfButtonsSharingAnIDShowTheFirst)
{
    ControlSurfaceUserButtons buttons({{u"b", u"Jog", u"", u"cmd.transport.play"}, {u"b", u"Shuttle", u"", u""}});
    const DialogPtr dialog = MakeDialog(RealisticCommands(), buttons);
    EXPECT_EQ(Access::ButtonRow(*dialog, 0), (std::vector<UString>{u"Jog", u"Play"}));
    EXPECT_EQ(Access::ButtonRow(*dialog, 1), (std::vector<UString>{u"Jog", u"Play"}));
}

TEST(AssignmentDialogWidths, ColumnsFitTheirTextsAboveTheirFloors)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    const DialogPtr dialog = MakeDialog(RealisticCommands(), buttons);
    UI_MultiColumnTree& list = Access::ButtonList(*dialog);
    // "Foot Switch 1" is wider than 50; "Play" and "Undo" are narrower than 100.
    const float buttonFit = Access::ButtonBestFit(*dialog, 0);
    EXPECT_GT(buttonFit, 50.0f);
    EXPECT_EQ(buttonFit, std::trunc(Quillo::Supplier::Default().GetStringWidth(
                             Quillo::Supplier::Default().CreateFont(u"", u"", 11.0f), u"Foot Switch 1")) +
                             7.0f);
    EXPECT_EQ(list.GetColumnWidth(0), buttonFit);
    EXPECT_LT(Access::ButtonBestFit(*dialog, 1), 100.0f);
    EXPECT_EQ(list.GetColumnWidth(1), 100.0f);

    // Each column of the lower list gets its own best fit.
    UI_MultiColumnTree& host = Access::HostList(*dialog);
    for (std::uint32_t p = 0; p < host.GetNumberOfColumns(); ++p) {
        EXPECT_GT(Access::HostBestFit(*dialog, p), 10.0f);
        EXPECT_EQ(host.GetColumnWidth(p), Access::HostBestFit(*dialog, p)) << "position " << p;
    }
}

TEST(AssignmentDialogWidths, EmptyListsGetTheFloors)
{
    ControlSurfaceUserButtons none;
    const DialogPtr dialog = MakeDialog({}, none);
    UI_MultiColumnTree& list = Access::ButtonList(*dialog);
    EXPECT_TRUE(list.GetRows().empty());
    EXPECT_EQ(Access::ButtonBestFit(*dialog, 0), 0.0f);
    EXPECT_EQ(list.GetColumnWidth(0), 50.0f);
    EXPECT_EQ(list.GetColumnWidth(1), 100.0f);

    // Commands that all lack a name give an empty lower list, with every column at 10.
    const DialogPtr unnamed = MakeDialog({Command("c", "Ctx", "a", "", "Described")}, none);
    UI_MultiColumnTree& host = Access::HostList(*unnamed);
    EXPECT_TRUE(host.GetRows().empty());
    ASSERT_EQ(host.GetNumberOfColumns(), 3u);
    for (std::uint32_t p = 0; p < 3; ++p)
        EXPECT_EQ(host.GetColumnWidth(p), 10.0f);
}

TEST(AssignmentDialogHostList, ListsNamedCommandsSortedByName)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    const std::vector<AssignableCommand> commands = RealisticCommands();
    const DialogPtr dialog = MakeDialog(commands, buttons);
    const std::vector<UString> names = Access::HostCommandNames(*dialog);
    const auto named = std::count_if(commands.begin(), commands.end(),
                                     [](const AssignableCommand& c) { return !c.commandName.empty(); });
    EXPECT_EQ(static_cast<std::ptrdiff_t>(names.size()), named);
    EXPECT_EQ(std::count(names.begin(), names.end(), u" "), 0);
    const auto folded = [](UString s) {
        for (auto& c : s)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c + 32);
        return s;
    };
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                               [&](const UString& a, const UString& b) { return folded(a) < folded(b); }));
}

TEST(AssignmentDialogHostList, CellTextsComeFromTheFirstCommandOfAnID)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    std::vector<AssignableCommand> commands = RealisticCommands();
    commands.push_back(Command("ctx.blank", "", "cmd.blank.context", "Blank Context", "Its context has no name"));
    const DialogPtr dialog = MakeDialog(commands, buttons);
    const std::vector<UString> ids = Access::HostCommandIDs(*dialog);

    std::vector<std::vector<UString>> markerRows;
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == u"cmd.marker.add")
            markerRows.push_back(Access::HostRow(*dialog, i));
    const std::vector<UString> first = {u"Add Marker", u"Markers", u"Places a marker at the playhead"};
    EXPECT_EQ(markerRows, (std::vector<std::vector<UString>>{first, first}));

    const auto blank = std::find(ids.begin(), ids.end(), u"cmd.blank.context");
    ASSERT_NE(blank, ids.end());
    EXPECT_EQ(Access::HostRow(*dialog, static_cast<std::size_t>(blank - ids.begin())),
              (std::vector<UString>{u"Blank Context", u" ", u"Its context has no name"}));
    const auto zoom = std::find(ids.begin(), ids.end(), u"cmd.view.zoomin");
    ASSERT_NE(zoom, ids.end());
    EXPECT_EQ(Access::HostRow(*dialog, static_cast<std::size_t>(zoom - ids.begin())),
              (std::vector<UString>{u"Zoom In", u"View", u" "}));
    EXPECT_EQ(std::find(ids.begin(), ids.end(), u"cmd.hidden.one"), ids.end());
}

TEST(AssignmentDialogCommands, AFunctionSetOverridesTheGivenCommands)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    ControlSurfaceButtonAssignmentDialog::SetAssignableCommandsFunction(
        [] { return std::vector<AssignableCommand>{Command("", "", "cmd.only", "Only Command", "")}; });
    const DialogPtr replaced = MakeDialog(RealisticCommands(), buttons);
    EXPECT_EQ(Access::HostCommandNames(*replaced), std::vector<UString>{u"Only Command"});
    EXPECT_EQ(Titles(Access::HostList(*replaced)), std::vector<UString>{u"Command"});
    // F1's command is not among the function's commands.
    EXPECT_EQ(Access::ButtonRow(*replaced, 0), (std::vector<UString>{u"F1", u" "}));

    ControlSurfaceButtonAssignmentDialog::SetAssignableCommandsFunction([] { return std::vector<AssignableCommand>{}; });
    const DialogPtr empty = MakeDialog(RealisticCommands(), buttons);
    EXPECT_TRUE(Access::HostList(*empty).GetRows().empty());

    ControlSurfaceButtonAssignmentDialog::SetAssignableCommandsFunction({});
    const DialogPtr restored = MakeDialog(RealisticCommands(), buttons);
    EXPECT_GT(Access::HostList(*restored).GetRows().size(), 200u);
    EXPECT_EQ(Access::ButtonRow(*restored, 0), (std::vector<UString>{u"F1", u"Play"}));
}

TEST(AssignmentDialogCommands, AnErrorOfTheFunctionFailsConstruction)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    ControlSurfaceButtonAssignmentDialog::SetAssignableCommandsFunction(
        []() -> std::vector<AssignableCommand> { throw std::runtime_error("no commands today"); });
    EXPECT_THROW((void)MakeDialog(RealisticCommands(), buttons), std::runtime_error);
    ControlSurfaceButtonAssignmentDialog::SetAssignableCommandsFunction({});
}

// What the cells draw: the text inset by 6 with its baseline 4 above the cell's bottom, in
// the text colour at size 11, cut with an ellipsis when it does not fit.
TEST(AssignmentDialogDrawing, CellsDrawTheirTextsInsetAndCut)
{
    ControlSurfaceUserButtons buttons = DeviceButtons();
    std::vector<AssignableCommand> commands = RealisticCommands();
    const DialogPtr dialog = MakeDialog(commands, buttons);
    UI_MultiColumnTree& list = Access::ButtonList(*dialog);

    Quillo::ImageSurface surface(657, 515);
    Quillo::Context context(surface, Quillo::Supplier::Default());
    std::vector<Quillo::DrawnText> log;
    context.SetTextLog(&log);
    dialog->Draw(context);

    const auto drawn = [&](const UString& text) -> const Quillo::DrawnText* {
        for (const auto& t : log)
            if (t.text == text)
                return &t;
        return nullptr;
    };
    const Quillo::DrawnText* f1 = drawn(u"F1");
    ASSERT_NE(f1, nullptr);
    const Quillo::FloatRect cell = list.GetCellRect(list.GetDisplayedRows()[0].get(), 0);
    const Quillo::FloatPoint origin = list.UI_LocalToWindow({cell.left + 6.0f, cell.top + cell.height - 4.0f});
    EXPECT_FLOAT_EQ(f1->baselineOrigin.x, origin.x);
    EXPECT_FLOAT_EQ(f1->baselineOrigin.y, origin.y);
    EXPECT_EQ(f1->fontSize, 11.0f);
    EXPECT_EQ(f1->color, Quillo::Supplier::Default().GetColor(282));
    ASSERT_NE(drawn(u"Play"), nullptr);

    // Narrow the Button column: its long names are cut at the end.
    log.clear();
    list.SetColumnWidth(0, 40.0f);
    dialog->Draw(context);
    bool cut = false;
    for (const auto& t : log)
        if (!t.text.empty() && t.text.back() == u'\u2026' && t.text.rfind(u"Fo", 0) == 0) {
            cut = true;
            EXPECT_LE(t.width, 40.0f - 6.0f);
        }
    EXPECT_TRUE(cut);
}

} // namespace
} // namespace assigntest

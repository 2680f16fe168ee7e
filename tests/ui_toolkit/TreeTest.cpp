#include "../support/ScratchFolder.h"

#include <zorui/OS_Window.h>
#include <zorui/UI_Dialog.h>
#include <zorui/UI_MultiColumnTree.h>
#include <zorui/testing/TestDriver.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace zorui;
using zorcore::RefPtr;

namespace {

// A 300 x 200 tree at (10, 10) in a window, with a header of two columns and five rows whose
// sort texts are given per row.
class Tree : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = new OS_Window(u"Trees");
        window->UI_SetLocalRect({0, 0, 400, 300});
        tree = new UI_MultiColumnTree;
        tree->UI_SetIdentifier("List");
        tree->UI_SetLocalRect({10, 10, 300, 200});
        window->UI_AppendChild(tree);
        window->OS_Open();
        driver.SetWindow(window.get());

        RefPtr<UI_MultiColumnTreeHeaderRow> header(new UI_MultiColumnTreeHeaderRow(tree.get()));
        nameColumn = header->AppendColumn(u"Name", 7);
        otherColumn = header->AppendColumn(u"Other", 7); // taken: gets another identifier
        tree->SetCellSortDataCallback(MakeUI_Callback<zorcore::UString(UI_MultiColumnTreeRowPtr, std::uint32_t)>(
            [this](UI_MultiColumnTreeRowPtr row, std::uint32_t) { return texts[row.get()]; }));
        tree->SetRowsSelectionChangedCallback(
            MakeUI_Callback<void(const UI_MultiColumnTree::RowList&)>([this](const UI_MultiColumnTree::RowList&) {
                ++selectionChanges;
            }));
        const char16_t* names[] = {u"delta", u"Alpha", u"charlie", u"bravo", u"alpha"};
        for (int i = 0; i < 5; ++i) {
            auto row = tree->CreateAndAppendRow(nullptr, i < 4);
            rows.push_back(row);
            texts[row.get()] = names[i];
        }
    }

    std::vector<int> Selected() const
    {
        std::vector<int> out;
        for (const auto& row : tree->GetSelectedRows())
            for (int i = 0; i < static_cast<int>(rows.size()); ++i)
                if (rows[static_cast<std::size_t>(i)] == row)
                    out.push_back(i);
        return out;
    }

    std::vector<std::u16string> DisplayedTexts()
    {
        std::vector<std::u16string> out;
        for (const auto& row : tree->GetDisplayedRows())
            out.push_back(texts[row.get()]);
        return out;
    }

    TestDriver driver;
    RefPtr<OS_Window> window;
    RefPtr<UI_MultiColumnTree> tree;
    std::vector<UI_MultiColumnTreeRowPtr> rows;
    std::map<UI_MultiColumnTreeRow*, std::u16string> texts;
    std::uint32_t nameColumn = 0, otherColumn = 0;
    int selectionChanges = 0;
};

TEST_F(Tree, ColumnsGetIdentifiersAndWidths)
{
    auto header = tree->GetHeaderRow();
    EXPECT_EQ(nameColumn, 7u);
    EXPECT_EQ(otherColumn, 8u);
    EXPECT_EQ(header->AppendColumn(u"Third", 0), 9u);
    EXPECT_EQ(header->GetColumnAt(0), 7u);
    EXPECT_EQ(header->GetColumnAt(2), 9u);
    EXPECT_EQ(header->GetColumnAt(3), 0u);

    header->SetColumnWidth(8, 50); // by identifier
    tree->SetColumnWidth(0, 40);   // by position
    EXPECT_EQ(tree->GetColumnWidth(1), 50.0f);
    EXPECT_EQ(header->GetColumnWidth(7), 40.0f);

    // The auto-resizable column takes what the others leave of the 300 wide tree.
    tree->SetColumnWidth(2, 60);
    tree->SetAutoResizableColumns({1});
    EXPECT_EQ(tree->GetColumnDisplayWidth(1), 300.0f - 40.0f - 60.0f);
    EXPECT_EQ(tree->GetColumnDisplayWidth(0), 40.0f);
    EXPECT_EQ(tree->GetCellRect(rows[0].get(), 2).left, 240.0f);

    // A double click on a column's right edge fits it to the best-fit callback's width.
    tree->SetAutoResizableColumns({});
    std::vector<std::uint32_t> asked;
    header->SetColumnBestFitWidthCallback(MakeUI_Callback<float(std::uint32_t)>([&](std::uint32_t id) {
        asked.push_back(id);
        return 77.0f;
    }));
    const Quillo::FloatPoint edge = tree->UI_LocalToWindow({40.0f + 50.0f, 10.0f});
    driver.DoubleClickAt(edge);
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{8}));
    EXPECT_EQ(tree->GetColumnWidth(1), 77.0f);
}

TEST_F(Tree, MouseSelectionFollowsTheOptions)
{
    struct Step {
        int row; // -1: empty space below the rows
        ModifierFlags modifiers;
    };
    struct Case {
        const char* name;
        bool multiple, noneSelected, deselectOnEmpty;
        std::vector<Step> steps;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"click selects one", false, true, false, {{1, 0}, {3, 0}}, {3}},
        {"command without multiple", false, true, false, {{1, 0}, {3, kModifier_Command}}, {3}},
        {"command adds", true, true, false, {{1, 0}, {3, kModifier_Command}}, {1, 3}},
        {"command removes", true, true, false, {{1, 0}, {3, kModifier_Command}, {1, kModifier_Command}}, {3}},
        {"shift extends", true, true, false, {{1, 0}, {3, kModifier_Shift}}, {1, 2, 3}},
        {"last row stays without none", true, false, false, {{2, 0}, {2, kModifier_Command}}, {2}},
        {"last row goes with none", true, true, false, {{2, 0}, {2, kModifier_Command}}, {}},
        {"empty click clears", false, true, true, {{2, 0}, {-1, 0}}, {}},
        {"empty click without option", false, true, false, {{2, 0}, {-1, 0}}, {2}},
        {"empty click without none", false, false, true, {{2, 0}, {-1, 0}}, {2}},
    };
    for (const Case& c : cases) {
        tree->DeselectAllRows(false);
        tree->SetSupportMultipleSelections(c.multiple);
        tree->SetSupportNoneSelected(c.noneSelected);
        tree->SetSupportDeselectAllOnEmptyTreeClick(c.deselectOnEmpty);
        for (const Step& s : c.steps) {
            if (s.row < 0)
                driver.ClickAt(tree->UI_LocalToWindow({100, 190}));
            else
                driver.SelectRow("List", static_cast<std::size_t>(s.row), s.modifiers);
        }
        EXPECT_EQ(Selected(), c.expected) << c.name;
    }
}

TEST_F(Tree, SelectionNotifiesOnlyOnChange)
{
    driver.SelectRow("List", 1);
    driver.SelectRow("List", 1);
    EXPECT_EQ(selectionChanges, 1);
    tree->SelectRow(rows[2], true, false, false); // told not to
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    EXPECT_TRUE(tree->IsAnyRowSelected());

    // Removing every row takes the selection with it; the flag decides whether anyone hears.
    tree->RemoveAllRows(false);
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_FALSE(tree->IsAnyRowSelected());
    auto row = tree->CreateAndAppendRow(nullptr);
    tree->SelectRow(row);
    EXPECT_EQ(selectionChanges, 2);
    tree->RemoveAllRows(true);
    EXPECT_EQ(selectionChanges, 3);
}

TEST_F(Tree, ACallbackMayReplaceOrEmptyItsOwnRegistration)
{
    using SelectionFunction = void(const UI_MultiColumnTree::RowList&);
    std::vector<std::string> calls;
    auto second = MakeUI_Callback<SelectionFunction>([&calls](const UI_MultiColumnTree::RowList&) {
        calls.push_back("second");
    });
    // The name is part of the running function: reading it after the function was destroyed
    // would read freed memory.
    const std::string name = "first, replaced while it runs";
    tree->SetRowsSelectionChangedCallback(
        MakeUI_Callback<SelectionFunction>([this, &calls, name, second](const UI_MultiColumnTree::RowList&) {
            tree->SetRowsSelectionChangedCallback(second);
            calls.push_back(name);
        }));
    driver.SelectRow("List", 1);
    driver.SelectRow("List", 2);
    EXPECT_EQ(calls, (std::vector<std::string>{name, "second"}));

    // An emptied function is no callback, for every kind the tree calls.
    second->clear();
    auto sortText = MakeUI_Callback<zorcore::UString(UI_MultiColumnTreeRowPtr, std::uint32_t)>(
        [](UI_MultiColumnTreeRowPtr, std::uint32_t) { return zorcore::UString(u"x"); });
    tree->SetCellSortDataCallback(sortText);
    sortText->clear();
    auto bestFit = MakeUI_Callback<float(std::uint32_t)>([](std::uint32_t) { return 5.0f; });
    tree->GetHeaderRow()->SetColumnBestFitWidthCallback(bestFit);
    bestFit->clear();
    EXPECT_NO_THROW(driver.SelectRow("List", 3));
    EXPECT_NO_THROW(tree->SortTree());
    EXPECT_EQ(tree->GetHeaderRow()->GetColumnBestFitWidth(nameColumn), 0.0f);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(Tree, KeysMoveTheSelectionAndTypeSelectIsAnOption)
{
    driver.ClickAt(tree->UI_LocalToWindow({100, 190})); // focus, below the rows
    ASSERT_TRUE(tree->UI_HasFocus());
    driver.PressKey(kKeyboardCode_DownArrow);
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
    driver.PressKey(kKeyboardCode_DownArrow);
    driver.PressKey(kKeyboardCode_DownArrow);
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    driver.PressKey(kKeyboardCode_End);
    EXPECT_EQ(Selected(), (std::vector<int>{4}));
    driver.PressKey(kKeyboardCode_UpArrow);
    EXPECT_EQ(Selected(), (std::vector<int>{3}));
    driver.PressKey(kKeyboardCode_Home);
    EXPECT_EQ(Selected(), (std::vector<int>{0}));

    driver.TypeKeys(u"c");
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
    tree->SetSupportNonArrowKeysToSelectRow(true);
    driver.TypeKeys(u"c");
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    driver.TypeKeys(u"A"); // letters compare without case; the search goes on from the selection
    EXPECT_EQ(Selected(), (std::vector<int>{4}));
    driver.TypeKeys(u"a");
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
}

TEST_F(Tree, ClickDoubleClickAndPressCallbacks)
{
    std::vector<std::string> calls;
    auto record = [&](const char* what) {
        return MakeUI_Callback<void(UI_MultiColumnTreeRowPtr, const Quillo::FloatPoint&, ModifierFlags,
                                    std::uint32_t)>(
            [&calls, what, this](UI_MultiColumnTreeRowPtr row, const Quillo::FloatPoint&, ModifierFlags,
                                 std::uint32_t count) {
                int index = -1;
                for (int i = 0; i < 5; ++i)
                    if (rows[static_cast<std::size_t>(i)] == row)
                        index = i;
                calls.push_back(std::string(what) + std::to_string(index) + "x" + std::to_string(count));
            });
    };
    tree->SetRowSingleClickDownCallback(record("down"));
    tree->SetRowSingleClickUpCallback(record("up"));
    tree->SetRowDoubleClickedCallback(record("double"));
    driver.DoubleClickRow("List", 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"down3x1", "up3x1", "double3x2"}));
    EXPECT_EQ(Selected(), (std::vector<int>{3}));
}

TEST_F(Tree, ADoubleClickThatRunsADialogLeavesNoPressBehind)
{
    // The dialog takes the release of the second click; once it is closed the list must not
    // behave as if the button were still down.
    RefPtr<UI_Dialog> dialog(new UI_Dialog(u"Edit"));
    dialog->UI_SetLocalRect({0, 0, 200, 100});
    int ups = 0, drags = 0, dialogs = 0;
    tree->SetAllowRowDragging(true);
    tree->SetSelectedRowsBeingDraggedCallback(
        MakeUI_Callback<bool(const MouseEvent&)>([&](const MouseEvent&) { return ++drags, true; }));
    tree->SetRowSingleClickUpCallback(
        MakeUI_Callback<void(UI_MultiColumnTreeRowPtr, const Quillo::FloatPoint&, ModifierFlags, std::uint32_t)>(
            [&](UI_MultiColumnTreeRowPtr, const Quillo::FloatPoint&, ModifierFlags, std::uint32_t) { ++ups; }));
    tree->SetRowDoubleClickedCallback(
        MakeUI_Callback<void(UI_MultiColumnTreeRowPtr, const Quillo::FloatPoint&, ModifierFlags, std::uint32_t)>(
            [&](UI_MultiColumnTreeRowPtr, const Quillo::FloatPoint&, ModifierFlags, std::uint32_t) {
                ++dialogs;
                dialog->RunModal();
            }));
    driver.OnNextModal([](TestDriver& d) { d.PressKey(kKeyboardCode_Escape); });
    driver.DoubleClickRow("List", 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(dialog->GetResponse(), kUI_DialogResponse_Cancel);
    EXPECT_EQ(ups, 1); // the first click's

    const Quillo::FloatPoint p = driver.RowCenter("List", 1);
    window->DispatchMouseEvent(MouseEvent(kMouseEvent_Move, PlatformEvent{window->GetPlatformWindow(), {p.x + 40, p.y}}));
    window->DispatchMouseEvent(MouseEvent(kMouseEvent_Up, PlatformEvent{window->GetPlatformWindow(), p}));
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(ups, 1);
}

TEST_F(Tree, SortsBySortTextStablyAndWithoutCase)
{
    tree->SortTree();
    EXPECT_EQ(DisplayedTexts(), (std::vector<std::u16string>{u"Alpha", u"alpha", u"bravo", u"charlie", u"delta"}));
    // A click on the header of the sort column reverses the order.
    driver.ClickAt(tree->UI_LocalToWindow({20, 10}));
    EXPECT_FALSE(tree->IsSortAscending());
    EXPECT_EQ(DisplayedTexts(), (std::vector<std::u16string>{u"delta", u"charlie", u"bravo", u"Alpha", u"alpha"}));
}

TEST_F(Tree, DeferredScopeLaysOutOnceAndChildrenNeedTheOption)
{
    tree->RemoveAllRows();
    const std::uint32_t before = tree->GetLayoutCount();
    {
        UI_MultiColumnTree::ScDeferLayoutForOpenAndCloseRow scope(tree);
        for (int i = 0; i < 100; ++i)
            tree->CreateAndAppendRow(nullptr, false);
        EXPECT_EQ(tree->GetLayoutCount(), before);
    }
    EXPECT_EQ(tree->GetLayoutCount(), before + 1);
    EXPECT_EQ(tree->GetDisplayedRows().size(), 100u);

    tree->RemoveAllRows();
    auto parent = tree->CreateAndAppendRow(nullptr);
    auto child = tree->CreateAndAppendRow(parent);
    EXPECT_EQ(child->GetParentRow(), parent.get());
    EXPECT_EQ(tree->GetDisplayedRows().size(), 2u);
    tree->SelectRow(child);
    tree->OpenRow(parent, false);
    EXPECT_EQ(tree->GetDisplayedRows().size(), 1u);
    EXPECT_FALSE(tree->IsAnyRowSelected()); // a hidden row does not stay selected

    tree->SetAllowChildren(false);
    auto flat = tree->CreateAndAppendRow(parent);
    EXPECT_EQ(flat->GetParentRow(), nullptr);
}

TEST_F(Tree, RowsScrollIntoViewAndScrollToTop)
{
    tree->RemoveAllRows();
    for (int i = 0; i < 40; ++i)
        tree->CreateAndAppendRow(nullptr, true);
    tree->LayoutAfterAppendRow();
    // Row 30 lies below the visible part: the driver scrolls with the wheel, as a person would.
    driver.SelectRow("List", 30);
    EXPECT_EQ(tree->GetSelectedRows().front(), tree->GetDisplayedRows()[30]);
    EXPECT_GT(tree->GetScrollOffset(), 0.0f);
    tree->ScrollToTop();
    EXPECT_EQ(tree->GetScrollOffset(), 0.0f);
    EXPECT_EQ(tree->GetRowAt({5, 20 + 1}), tree->GetDisplayedRows()[0]);
}

TEST_F(Tree, TheSortArrowStandsForAnOrderTheRowsReallyHave)
{
    EXPECT_FALSE(tree->IsSorted()); // appended in no particular order
    tree->SortTree();
    EXPECT_TRUE(tree->IsSorted());
    tree->SetSortColumn(0, true);
    EXPECT_TRUE(tree->IsSorted()); // the same order asked again
    tree->CreateAndAppendRow(nullptr);
    EXPECT_FALSE(tree->IsSorted());
    tree->SortTree();
    tree->SetSortColumn(1, true);
    EXPECT_FALSE(tree->IsSorted());
    tree->SortTree();
    tree->RemoveAllRows();
    EXPECT_FALSE(tree->IsSorted()); // a list refilled after a filter is in the filler's order
}

TEST_F(Tree, ACellPastTheVisibleEdgeGetsOnlyItsShowingPartToDrawIn)
{
    tree->SetColumnWidth(0, 120);
    tree->SetColumnWidth(1, 400); // runs 220 past the tree's right edge
    std::map<std::uint32_t, float> widths;
    tree->SetDrawCellOfRowCallback(
        MakeUI_Callback<void(Quillo::Context*, UI_MultiColumnTreeRowPtr, std::uint32_t, Quillo::FloatRect)>(
            [&](Quillo::Context*, UI_MultiColumnTreeRowPtr, std::uint32_t column, Quillo::FloatRect rect) {
                widths[column] = rect.width;
            }));
    const zortest::ScratchFolder scratch("zorui-tree-cells");
    ASSERT_TRUE(driver.RenderToPNG((scratch / "tree-cells.png").string()));
    EXPECT_EQ(widths[0], 120.0f);
    EXPECT_EQ(widths[1], 180.0f);
    EXPECT_EQ(tree->GetColumnDisplayWidth(1), 400.0f); // the column itself keeps its width
}

TEST_F(Tree, AScrollBarShowsWhileRowsOverflowAndItsThumbAndTrackScroll)
{
    EXPECT_FALSE(tree->HasScrollBar()); // five rows fit
    EXPECT_TRUE(tree->GetScrollBarRect().IsEmpty());
    tree->RemoveAllRows();
    for (int i = 0; i < 100; ++i)
        tree->CreateAndAppendRow(nullptr, i < 99);
    ASSERT_TRUE(tree->HasScrollBar());
    const Quillo::FloatRect track = tree->GetScrollBarRect();
    EXPECT_EQ(track.Right(), 300.0f - 1.0f);
    EXPECT_EQ(track.top, UI_MultiColumnTree::kHeaderHeight);
    const float maxScroll = 100 * UI_MultiColumnTree::kRowHeight - (200 - UI_MultiColumnTree::kHeaderHeight);

    auto send = [&](MouseEventKind kind, Quillo::FloatPoint local) {
        window->DispatchMouseEvent(
            MouseEvent(kind, PlatformEvent{window->GetPlatformWindow(), tree->UI_LocalToWindow(local)}));
    };
    // The thumb dragged to the bottom of the track shows the last rows; no row is selected.
    const Quillo::FloatRect thumb = tree->GetScrollThumbRect();
    const Quillo::FloatPoint grab{thumb.left + 4, thumb.top + 5};
    send(kMouseEvent_Down, grab);
    send(kMouseEvent_Move, {grab.x, grab.y + 60});
    EXPECT_GT(tree->GetScrollOffset(), 0.0f);
    send(kMouseEvent_Move, {grab.x, grab.y + 1000});
    send(kMouseEvent_Up, {grab.x, grab.y + 1000});
    EXPECT_EQ(tree->GetScrollOffset(), maxScroll);
    EXPECT_EQ(tree->GetScrollThumbRect().Bottom(), track.Bottom());
    EXPECT_FALSE(tree->IsAnyRowSelected());

    // A click in the track above the thumb goes up one page.
    driver.ClickAt(tree->UI_LocalToWindow({track.left + 4, track.top + 4}));
    EXPECT_EQ(tree->GetScrollOffset(), maxScroll - (200 - UI_MultiColumnTree::kHeaderHeight - UI_MultiColumnTree::kRowHeight));
    EXPECT_FALSE(tree->IsAnyRowSelected());
    // A row under the bar's column is still chosen left of it.
    driver.SelectRow("List", 0);
    EXPECT_EQ(tree->GetSelectedRows().size(), 1u);
}

} // namespace

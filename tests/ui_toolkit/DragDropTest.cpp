/*
 * Runs simulated row drags between two trees in one window, and drags of outside data, then checks
 * what the receiving tree was told and what the drag reported back. A drag on the source makes its
 * callback pack the selected row's index as text and call DoDragAndDrop; the target's callback
 * logs a Step for each event and answers with accept and an effect. The tests compare that log
 * with dropped, dragResult and sourceReleases. The log is not cleared between drags, so a test
 * that makes several sees all their steps unless it clears them itself.
 */
#include <zorui/OS_DropTarget.h>
#include <zorui/OS_SendData.h>
#include <zorui/OS_Window.h>
#include <zorui/UI_MultiColumnTree.h>
#include <zorui/testing/TestDriver.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zorui;
using zorcore::RefPtr;

namespace {

const zorcore::UString kType = u"Test/RowDragType";

// One call of the target's callback. The order in steps is the order in which the events arrived.
struct Step {
    DropAction action;
    int row; // -1: none under the pointer
    std::u16string text; // the string under kType, or "-" when there is none
};

// Two trees in one window: rows of "Source" are dragged (each carries "cmd<index>" under
// kType); "Target" takes drops on its rows the way the button list does.
class DragDrop : public ::testing::Test {
protected:
    // The window has to exist before MakeTree runs, because MakeTree appends each tree to it. The
    // callbacks set here capture this and write straight into the fixture's fields.
    void SetUp() override
    {
        RegisterCustomDataType(kType);
        window = new OS_Window(u"Drag");
        window->UI_SetLocalRect({0, 0, 500, 400});
        source = MakeTree("Source", {10, 10, 200, 150});
        target = MakeTree("Target", {250, 10, 200, 300});
        window->OS_Open();
        dropTarget.Bind(window.get());
        driver.SetWindow(window.get());

        source->SetAllowRowDragging(true);
        source->SetRowSingleClickUpCallback(
            MakeUI_Callback<void(UI_MultiColumnTreeRowPtr, const Quillo::FloatPoint&, ModifierFlags, std::uint32_t)>(
                [this](UI_MultiColumnTreeRowPtr, const Quillo::FloatPoint&, ModifierFlags, std::uint32_t) {
                    ++sourceReleases;
                }));
        source->SetSelectedRowsBeingDraggedCallback(MakeUI_Callback<bool(const MouseEvent&)>(
            [this](const MouseEvent& event) {
                const auto selected = source->GetSelectedRows();
                // Unless exactly one row is selected, no drag starts, and dropped and dragResult
                // keep their earlier values.
                if (selected.size() != 1)
                    return true;
                OS_SendData data(event.GetOSEvent());
                // The index becomes a single character by adding it to u'0', so row 2 sends cmd2.
                // That gives a digit for indexes 0 to 9 only, which covers the three source rows.
                data.PutAsString(kType, u"cmd" + std::u16string(1, char16_t(u'0' + IndexIn(*source, selected[0]))));
                // Preset to a marker value, so that a result the drag did not write is not
                // mistaken for a reported effect.
                dragResult = 99;
                dropped = data.DoDragAndDrop(kDropEffect_Copy | kDropEffect_Link, &dragResult);
                return true;
            }));

        target->SetSupportDragOverRow(true);
        target->SetDropSupportCallback(
            MakeUI_Callback<bool(DropAction, DropSupportData*)>([this](DropAction action, DropSupportData* d) {
                // The dash survives when nothing is stored under kType, which is how the lines
                // below recognise foreign data.
                zorcore::UString text = u"-";
                if (d && d->receivedData)
                    d->receivedData->GetAsString(kType, text);
                steps.push_back({action, d->row ? IndexIn(*target, d->row) : -1, text});
                // Foreign data is logged but not answered: accept and the effect stay as they came
                // in.
                if (text == u"-")
                    return true;
                if (action == kDropAction_Enter || action == kDropAction_Move) {
                    target->ShowDragFeedback(true);
                    // Feedback is shown for the list as a whole, even over its empty space, but
                    // only a real row is accepted. A Leave matches neither branch, so hiding the
                    // feedback in that case is not done by this callback.
                    d->accept = d->row != nullptr;
                } else if (action == kDropAction_Drop) {
                    target->ShowDragFeedback(false);
                    d->accept = d->row != nullptr;
                }
                // The effect must also lie within the mask the drag allows. Copy does for the
                // source's Copy and Link.
                if (d->dropEffect)
                    *d->dropEffect = d->row ? kDropEffect_Copy : kDropEffect_None;
                return true;
            }));
    }

    RefPtr<UI_MultiColumnTree> MakeTree(const std::string& id, Quillo::FloatRect rect)
    {
        RefPtr<UI_MultiColumnTree> tree(new UI_MultiColumnTree);
        tree->UI_SetIdentifier(id);
        tree->UI_SetLocalRect(rect);
        window->UI_AppendChild(tree);
        new UI_MultiColumnTreeHeaderRow(tree.get());
        for (int i = 0; i < 3; ++i)
            tree->CreateAndAppendRow(nullptr, i < 2);
        return tree;
    }

    // Finds a row by identity and returns its position among the displayed rows. Rows scrolled out
    // of view still count, as the drop on row 25 below relies on. The -2 for a row that is not in
    // the tree stays distinct from the -1 logged when there is no row.
    static int IndexIn(const UI_MultiColumnTree& tree, const UI_MultiColumnTreeRow* row)
    {
        const auto& rows = tree.GetDisplayedRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].get() == row)
                return static_cast<int>(i);
        return -2;
    }
    static int IndexIn(const UI_MultiColumnTree& tree, const UI_MultiColumnTreeRowPtr& row)
    {
        return IndexIn(tree, row.get());
    }

    std::vector<DropAction> Actions() const
    {
        std::vector<DropAction> out;
        for (const Step& s : steps)
            out.push_back(s.action);
        return out;
    }

    // Members are destroyed in reverse order, so dropTarget goes before the trees and the window
    // it is bound to.
    TestDriver driver;
    RefPtr<OS_Window> window;
    RefPtr<UI_MultiColumnTree> source, target;
    OS_DropTarget dropTarget;
    std::vector<Step> steps;
    // The effect written by DoDragAndDrop, whose return value goes into dropped. Both stay at
    // these defaults if no drag starts.
    std::uint32_t dragResult = 0;
    bool dropped = false;
    int sourceReleases = 0;
};

TEST_F(DragDrop, RowOntoRowEntersMovesAndDrops)
{
    driver.DragRow("Source", 2, "Target", 1);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front().action, kDropAction_Enter);
    // Checks the steps strictly between first and last. With the minimum of three steps only index
    // 1 is looked at.
    for (std::size_t i = 1; i + 1 < steps.size(); ++i)
        EXPECT_EQ(steps[i].action, kDropAction_Move) << i;
    EXPECT_EQ(steps.back().action, kDropAction_Drop);
    EXPECT_EQ(steps.back().row, 1);
    EXPECT_EQ(steps.back().text, u"cmd2");
    EXPECT_TRUE(dropped);
    EXPECT_EQ(dragResult, kDropEffect_Copy);
    EXPECT_FALSE(target->IsShowingDragFeedback());
    EXPECT_EQ(target->GetDropTargetRow(), nullptr);
    // The press that started the drag is released like any other.
    EXPECT_EQ(sourceReleases, 1);
    EXPECT_EQ(source->GetSelectedRows().size(), 1u);
}

TEST_F(DragDrop, ReleaseBesideTheRowsIsNoDrop)
{
    // A target row of -1 asks the driver for a point in the list that is beside its rows.
    driver.DragRow("Source", 0, "Target", -1);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().action, kDropAction_Leave);
    for (const Step& s : steps)
        EXPECT_NE(s.action, kDropAction_Drop);
    // While over the empty space the list showed its feedback but took nothing.
    EXPECT_EQ(steps[steps.size() - 2].row, -1);
    EXPECT_FALSE(dropped);
    // dropped is false before any drag too, so it is this value, replacing the preset 99, that
    // shows the drag ran and reported no effect.
    EXPECT_EQ(dragResult, kDropEffect_None);
    EXPECT_FALSE(target->IsShowingDragFeedback());
}

TEST_F(DragDrop, ForeignDataIsSeenButNeverDropped)
{
    const std::uint32_t effect = driver.DragExternalData(u"text/plain", u"hello", "Target", 0);
    ASSERT_FALSE(steps.empty());
    for (const Step& s : steps) {
        EXPECT_EQ(s.text, u"-");
        EXPECT_NE(s.action, kDropAction_Drop);
    }
    EXPECT_EQ(effect, kDropEffect_None);
    EXPECT_FALSE(target->IsShowingDragFeedback());

    // The same drag with our type from outside lands.
    steps.clear();
    // The drop works here without the source tree, so acceptance depends on the data type and not
    // on where the drag began.
    EXPECT_EQ(driver.DragExternalData(kType, u"outside", "Target", 2), kDropEffect_Copy);
    EXPECT_EQ(Actions().back(), kDropAction_Drop);
    EXPECT_EQ(steps.back().text, u"outside");
    EXPECT_EQ(steps.back().row, 2);
}

TEST_F(DragDrop, EffectsOutsideTheAllowedMaskAreRefused)
{
    // Only Move allowed; the target answers Copy: no drop.
    EXPECT_EQ(driver.DragExternalData(kType, u"x", "Target", 0, kDropEffect_Move), kDropEffect_None);
    for (const Step& s : steps)
        EXPECT_NE(s.action, kDropAction_Drop);
}

TEST_F(DragDrop, WithoutABoundDropTargetNothingArrives)
{
    dropTarget.Unbind();
    driver.DragRow("Source", 1, "Target", 1);
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(dropped);
    // The source still sees its release, since unbinding affects only the receiving side.
    EXPECT_EQ(sourceReleases, 1);
}

TEST_F(DragDrop, SmallMovesDoNotStartADrag)
{
    int drags = 0;
    // Replaces the fixture's callback with one that only counts, so no data is sent even if a drag
    // should start.
    source->SetSelectedRowsBeingDraggedCallback(
        MakeUI_Callback<bool(const MouseEvent&)>([&](const MouseEvent&) { return ++drags, true; }));
    driver.SelectRow("Source", 0);
    const Quillo::FloatPoint p = driver.RowCenter("Source", 1);
    window->DispatchMouseEvent(MouseEvent(kMouseEvent_Down, PlatformEvent{window->GetPlatformWindow(), p}));
    // Moves 2 across and 1 down from the press, which must still count as a click.
    window->DispatchMouseEvent(
        MouseEvent(kMouseEvent_Move, PlatformEvent{window->GetPlatformWindow(), {p.x + 2, p.y + 1}}));
    window->DispatchMouseEvent(MouseEvent(kMouseEvent_Up, PlatformEvent{window->GetPlatformWindow(), p}));
    EXPECT_EQ(drags, 0);
    // The second half makes a full-length drag with dragging switched off. The counter is shared,
    // so it must still be 0.
    source->SetAllowRowDragging(false);
    driver.DragRow("Source", 0, "Target", 0);
    EXPECT_EQ(drags, 0);
}

TEST_F(DragDrop, DisabledAndHiddenListsTakeNoPartAndScrolledRowsAreFoundWhereTheyShow)
{
    target->UI_SetDisabled(true);
    driver.DragRow("Source", 1, "Target", 1);
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(dropped);
    target->UI_SetDisabled(false);

    // The point is taken while the list is still shown, then used to aim at the same spot once it
    // is hidden.
    const Quillo::FloatPoint overRow = driver.RowCenter("Target", 1);
    target->UI_Hide();
    driver.DragRowTo("Source", 1, overRow);
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(dropped);
    target->UI_Show();

    // Thirty rows in a list that shows about fifteen: the driver scrolls the row into view
    // first, and the drop names the row under the pointer, not the one at that height unscrolled.
    for (int i = 0; i < 27; ++i)
        target->CreateAndAppendRow(nullptr);
    driver.DragRow("Source", 0, "Target", 25);
    EXPECT_GT(target->GetScrollOffset(), 0.0f);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().action, kDropAction_Drop);
    EXPECT_EQ(steps.back().row, 25);
    EXPECT_EQ(steps.back().text, u"cmd0");
}

} // namespace

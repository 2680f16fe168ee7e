#pragma once

#include <zorui/DropSupportData.h>
#include <zorui/Export.h>
#include <zorui/KeyboardCode.h>
#include <zorui/UI_Callback.h>
#include <zorui/UI_MultiColumnTreeHeaderRow.h>
#include <zorui/UI_MultiColumnTreeRow.h>
#include <zorui/UI_Node.h>

#include <quillo/FloatRect.h>

#include <cstdint>
#include <vector>

namespace Quillo {
class Context;
}

namespace zorui {

// A list of rows (optionally a tree of them) shown in columns under an optional header row.
// Rows carry no content: the draw-cell callback draws each cell and the sort-data callback
// gives the texts rows are sorted by.
//
// Geometry: the header is kHeaderHeight tall at the top (when there is a header row), rows
// are kRowHeight tall below it, as wide as the tree. Columns stand side by side from the left;
// the auto-resizable ones share whatever width the others leave.
//
// Selection by mouse: a click on a row selects only that row; with multiple selections,
// Command toggles the row and Shift extends from the last clicked row. A click on empty space
// clears the selection when both SupportDeselectAllOnEmptyTreeClick and SupportNoneSelected
// are on. The user can never leave the selection empty while SupportNoneSelected is off.
// By keys (while focused): the arrows, Home, End, Page Up and Page Down move a single
// selection; with SupportNonArrowKeysToSelectRow, a typed character selects the next row whose
// sort text starts with it. Code may select and deselect freely.
class ZORUI_API UI_MultiColumnTree : public UI_Node {
public:
    static constexpr float kHeaderHeight = 20.0f;
    static constexpr float kRowHeight = 18.0f;
    static constexpr float kDragThreshold = 4.0f;
    static constexpr float kDefaultColumnWidth = 100.0f;

    using RowList = std::vector<UI_MultiColumnTreeRowPtr>;
    using RowsSelectionChangedFunction = UI_Callback<void(const RowList& selectedRows)>;
    // Row, point in the tree's coordinates, modifiers, click count.
    using RowClickFunction =
        UI_Callback<void(UI_MultiColumnTreeRowPtr, const Quillo::FloatPoint&, ModifierFlags, std::uint32_t)>;
    // Context (origin at the tree's top-left), row, column index, cell rectangle.
    using DrawCellFunction =
        UI_Callback<void(Quillo::Context*, UI_MultiColumnTreeRowPtr, std::uint32_t, Quillo::FloatRect)>;
    using DropSupportFunction = UI_Callback<bool(DropAction, DropSupportData*)>;
    // The mouse moved far enough with the button down on a row; true when a drag was taken.
    using RowsBeingDraggedFunction = UI_Callback<bool(const MouseEvent&)>;
    // Row, column index: the text the row sorts by in that column.
    using CellSortDataFunction = UI_Callback<zorcore::UString(UI_MultiColumnTreeRowPtr, std::uint32_t)>;

    UI_MultiColumnTree();
    ~UI_MultiColumnTree() override;

    // Options.
    virtual void SetAllowChildren(bool allow) { allowChildren_ = allow; }
    virtual void SetIndicateFocus(bool indicate) { indicateFocus_ = indicate; }
    virtual void SetSupportNoneSelected(bool support) { noneSelected_ = support; }
    virtual void SetSupportDeselectAllOnEmptyTreeClick(bool support) { deselectOnEmptyClick_ = support; }
    virtual void SetSupportMultipleSelections(bool support) { multiple_ = support; }
    virtual void SetSupportNonArrowKeysToSelectRow(bool support) { typeSelect_ = support; }
    virtual void SetSupportDragOverRow(bool support) { dragOverRow_ = support; }
    virtual void SetAllowRowDragging(bool allow) { rowDragging_ = allow; }
    // Selection drawn across the whole row (true) or in the first column only.
    virtual void SetFullRowSelection(bool full) { fullRowSelection_ = full; }

    bool GetAllowChildren() const { return allowChildren_; }
    bool GetIndicateFocus() const { return indicateFocus_; }
    bool GetSupportNoneSelected() const { return noneSelected_; }
    bool GetSupportDeselectAllOnEmptyTreeClick() const { return deselectOnEmptyClick_; }
    bool GetSupportMultipleSelections() const { return multiple_; }
    bool GetSupportNonArrowKeysToSelectRow() const { return typeSelect_; }
    bool GetSupportDragOverRow() const { return dragOverRow_; }
    bool GetAllowRowDragging() const { return rowDragging_; }
    bool GetFullRowSelection() const { return fullRowSelection_; }

    // Callbacks.
    void SetRowsSelectionChangedCallback(const RowsSelectionChangedFunction& f) { selectionChanged_ = f; }
    void SetRowDoubleClickedCallback(const RowClickFunction& f) { doubleClicked_ = f; }
    void SetRowSingleClickDownCallback(const RowClickFunction& f) { clickDown_ = f; }
    void SetRowSingleClickUpCallback(const RowClickFunction& f) { clickUp_ = f; }
    void SetDrawCellOfRowCallback(const DrawCellFunction& f) { drawCell_ = f; }
    void SetDropSupportCallback(const DropSupportFunction& f) { dropSupport_ = f; }
    void SetSelectedRowsBeingDraggedCallback(const RowsBeingDraggedFunction& f) { rowsDragged_ = f; }
    void SetCellSortDataCallback(const CellSortDataFunction& f) { sortData_ = f; }

    // Rows. deferLayout true: more rows follow, lay out later (LayoutAfterAppendRow or the end
    // of a deferred-layout scope). A row with a parent needs SetAllowChildren(true); otherwise
    // it goes to the top level.
    void AppendRow(const UI_MultiColumnTreeRowPtr& row, bool deferLayout = false);
    void AppendRow(const UI_MultiColumnTreeRowPtr& row, const UI_MultiColumnTreeRowPtr& parent, bool deferLayout);
    UI_MultiColumnTreeRowPtr CreateAndAppendRow(const UI_MultiColumnTreeRowPtr& parent, bool deferLayout = false,
                                                bool open = true);
    void LayoutAfterAppendRow(const UI_MultiColumnTreeRowPtr& row = nullptr);
    void RemoveRow(const UI_MultiColumnTreeRowPtr& row);
    // Removes every row; the selection goes with them. notifySelection false: the
    // selection-changed callback is not called for it.
    void RemoveAllRows(bool notifySelection = true);
    const RowList& GetRows() const { return rows_; }
    // The rows as shown, top to bottom (children of open rows after their parent).
    const RowList& GetDisplayedRows() const;
    void OpenRow(const UI_MultiColumnTreeRowPtr& row, bool open);

    // Lays out once, at the end of the scope, however many rows are appended, opened or closed
    // inside it. Scopes nest.
    class ZORUI_API ScDeferLayoutForOpenAndCloseRow {
    public:
        explicit ScDeferLayoutForOpenAndCloseRow(UI_MultiColumnTree* tree);
        explicit ScDeferLayoutForOpenAndCloseRow(const zorcore::RefPtr<UI_MultiColumnTree>& tree)
            : ScDeferLayoutForOpenAndCloseRow(tree.get())
        {
        }
        ~ScDeferLayoutForOpenAndCloseRow();
        ScDeferLayoutForOpenAndCloseRow(const ScDeferLayoutForOpenAndCloseRow&) = delete;
        ScDeferLayoutForOpenAndCloseRow& operator=(const ScDeferLayoutForOpenAndCloseRow&) = delete;

    private:
        UI_MultiColumnTree* tree_;
        bool held_;
    };
    std::uint32_t GetLayoutCount() const { return layouts_; }

    // Selection, in display order.
    RowList GetSelectedRows() const;
    bool IsAnyRowSelected() const;
    // select false deselects; extend true adds to the selection (with multiple selections);
    // notify true calls the selection-changed callback when the selection changed.
    void SelectRow(const UI_MultiColumnTreeRowPtr& row, bool select = true, bool extend = false, bool notify = true);
    void DeselectAllRows(bool notify = true);

    // Sorting by the sort-data callback's texts in the sort column (stable; letters A-Z and a-z
    // compare alike). Nothing without the callback.
    void SortTree();
    void SetSortColumn(std::uint32_t columnIndex, bool ascending);
    std::uint32_t GetSortColumn() const { return sortColumn_; }
    // Whether the rows stand in the sort column's order: true after SortTree until rows are
    // added, all removed or the sort column changes. The header's arrow shows only then.
    bool IsSorted() const { return sorted_; }
    bool IsSortAscending() const { return sortAscending_; }

    // Scrolling.
    void ScrollToTop();
    void ScrollRowIntoView(const UI_MultiColumnTreeRowPtr& row);
    float GetScrollOffset() const { return scroll_; }
    // The vertical scroll bar, over the rows' right edge while they do not all fit: its track
    // and its thumb in the tree's coordinates (empty without a bar). The wheel, a drag of the
    // thumb and a click in the track (a page) scroll.
    bool HasScrollBar() const;
    Quillo::FloatRect GetScrollBarRect() const;
    Quillo::FloatRect GetScrollThumbRect() const;

    // The list's drop feedback (a frame around the rows while a drag is over it).
    void ShowDragFeedback(bool show);
    bool IsShowingDragFeedback() const { return showDragFeedback_; }
    // The row highlighted as the drop target (SupportDragOverRow), or null.
    UI_MultiColumnTreeRow* GetDropTargetRow() const { return dropRow_.get(); }

    // Columns by position.
    void SetNumberOfColumns(std::uint32_t count);
    std::uint32_t GetNumberOfColumns() const { return static_cast<std::uint32_t>(columns_.size()); }
    void SetColumnWidth(std::uint32_t position, float width);
    float GetColumnWidth(std::uint32_t position) const;
    // The width shown, after the auto-resizable columns took their share.
    float GetColumnDisplayWidth(std::uint32_t position) const;
    void SetAutoResizableColumns(const std::vector<std::uint32_t>& positions) { autoResizable_ = positions; }
    const std::vector<std::uint32_t>& GetAutoResizableColumns() const { return autoResizable_; }

    UI_MultiColumnTreeHeaderRowPtr GetHeaderRow() const { return header_; }
    UI_MultiColumnTreeHeaderRowPtr CreateHeaderRow();

    // Geometry in the tree's coordinates.
    float GetHeaderHeight() const { return header_ ? kHeaderHeight : 0.0f; }
    Quillo::FloatRect GetRowRect(const UI_MultiColumnTreeRow* row) const;
    Quillo::FloatRect GetCellRect(const UI_MultiColumnTreeRow* row, std::uint32_t position) const;
    // The row under a point, or null (the header, empty space below the rows).
    UI_MultiColumnTreeRowPtr GetRowAt(Quillo::FloatPoint point) const;
    // The column position under an x, or -1.
    std::int32_t GetColumnPositionAt(float x) const;

    bool UI_DoMouseDown(const MouseEvent& event, Quillo::FloatPoint local) override;
    void UI_DoMouseMoved(const MouseEvent& event, Quillo::FloatPoint local) override;
    void UI_DoMouseUp(const MouseEvent& event, Quillo::FloatPoint local) override;
    bool UI_DoMouseWheel(const MouseEvent& event, Quillo::FloatPoint local) override;
    bool UI_DoKeyPress(const KeyboardEvent& event) override;
    bool UI_AcceptsDrops() const override;
    bool UI_DoDragAction(DropAction action, const OS_ReceivedData* data, Quillo::FloatPoint local,
                         std::uint32_t* effect) override;
    void UI_DrawSelf(Quillo::Context& context) override;

private:
    friend class UI_MultiColumnTreeHeaderRow;
    struct Column {
        std::uint32_t id;
        zorcore::UString title;
        float width;
    };

    void SetHeader(UI_MultiColumnTreeHeaderRow* header);
    std::uint32_t NextColumnID() const;
    void NeedLayout(bool deferLayout);
    void Layout() const;
    void DetachRow(UI_MultiColumnTreeRow* row, bool& selectionChanged);
    void NotifySelection();
    std::int32_t DisplayIndexOf(const UI_MultiColumnTreeRow* row) const;
    float VisibleRowsHeight() const;
    void ClampScroll();
    void MoveSelectionTo(std::int32_t index);
    zorcore::UString SortText(const UI_MultiColumnTreeRowPtr& row, std::uint32_t column) const;
    void HeaderMouseDown(const MouseEvent& event, Quillo::FloatPoint local);
    float MaxScroll() const;
    void ScrollTo(float offset);

    // Options.
    bool allowChildren_ = true;
    bool indicateFocus_ = false;
    bool noneSelected_ = true;
    bool deselectOnEmptyClick_ = false;
    bool multiple_ = false;
    bool typeSelect_ = false;
    bool dragOverRow_ = false;
    bool rowDragging_ = false;
    bool fullRowSelection_ = false;

    RowsSelectionChangedFunction selectionChanged_;
    RowClickFunction doubleClicked_;
    RowClickFunction clickDown_;
    RowClickFunction clickUp_;
    DrawCellFunction drawCell_;
    DropSupportFunction dropSupport_;
    RowsBeingDraggedFunction rowsDragged_;
    CellSortDataFunction sortData_;

    RowList rows_;
    mutable RowList displayed_;
    mutable bool layoutDirty_ = false;
    mutable std::uint32_t layouts_ = 0;
    std::uint32_t deferDepth_ = 0;

    std::vector<Column> columns_;
    std::vector<std::uint32_t> autoResizable_;
    UI_MultiColumnTreeHeaderRowPtr header_;
    std::uint32_t sortColumn_ = 0;
    bool sortAscending_ = true;
    bool sorted_ = false;

    float scroll_ = 0.0f;
    bool showDragFeedback_ = false;
    UI_MultiColumnTreeRowPtr dropRow_;
    UI_MultiColumnTreeRowPtr anchor_;

    UI_MultiColumnTreeRowPtr pressRow_;
    Quillo::FloatPoint pressPoint_;
    bool pressFired_ = false;
    bool dragStarted_ = false;
    bool thumbDrag_ = false;
    float thumbGrab_ = 0.0f; // where in the thumb the press was
};

using UI_MultiColumnTreePtr = zorcore::RefPtr<UI_MultiColumnTree>;

} // namespace zorui

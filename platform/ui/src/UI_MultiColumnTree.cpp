#include <zorui/UI_MultiColumnTree.h>

#include "KeepAlive.h"

#include <quillo/ColorID.h>
#include <quillo/Context.h>
#include <quillo/SupplierInterface.h>
#include <quillo/Theme.h>

#include <algorithm>
#include <cmath>

namespace zorui {

namespace {
char16_t FoldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
}

bool LessFolded(const zorcore::UString& a, const zorcore::UString& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t x = FoldAscii(a[i]);
        const char16_t y = FoldAscii(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

void AppendDisplayed(const UI_MultiColumnTree::RowList& rows, UI_MultiColumnTree::RowList& out)
{
    for (const auto& row : rows) {
        out.push_back(row);
        if (row->IsOpen())
            AppendDisplayed(row->GetChildRows(), out);
    }
}
} // namespace

UI_MultiColumnTree::UI_MultiColumnTree()
{
    UI_SetFocusable(true);
}

UI_MultiColumnTree::~UI_MultiColumnTree()
{
    if (header_)
        header_->tree_ = nullptr;
    bool ignored = false;
    for (auto& row : rows_)
        DetachRow(row.get(), ignored);
}

// ---- header and columns ----

void UI_MultiColumnTree::SetHeader(UI_MultiColumnTreeHeaderRow* header)
{
    if (header_ && header_.get() != header)
        header_->tree_ = nullptr;
    header_ = header;
    layoutDirty_ = true;
    UI_Invalidate();
}

UI_MultiColumnTreeHeaderRowPtr UI_MultiColumnTree::CreateHeaderRow()
{
    UI_MultiColumnTreeHeaderRowPtr header(new UI_MultiColumnTreeHeaderRow(this));
    return header;
}

std::uint32_t UI_MultiColumnTree::NextColumnID() const
{
    std::uint32_t highest = 0;
    for (const auto& c : columns_)
        highest = std::max(highest, c.id);
    return highest + 1;
}

void UI_MultiColumnTree::SetNumberOfColumns(std::uint32_t count)
{
    if (count < columns_.size())
        columns_.resize(count);
    while (columns_.size() < count)
        columns_.push_back({NextColumnID(), {}, kDefaultColumnWidth});
    UI_Invalidate();
}

void UI_MultiColumnTree::SetColumnWidth(std::uint32_t position, float width)
{
    if (position >= columns_.size())
        return;
    columns_[position].width = (std::isfinite(width) && width > 0.0f) ? width : 0.0f;
    UI_Invalidate();
}

float UI_MultiColumnTree::GetColumnWidth(std::uint32_t position) const
{
    return position < columns_.size() ? columns_[position].width : 0.0f;
}

float UI_MultiColumnTree::GetColumnDisplayWidth(std::uint32_t position) const
{
    if (position >= columns_.size())
        return 0.0f;
    float base = columns_[position].width;
    std::vector<std::uint32_t> autos;
    for (std::uint32_t p : autoResizable_)
        if (p < columns_.size() && std::find(autos.begin(), autos.end(), p) == autos.end())
            autos.push_back(p);
    if (autos.empty() || std::find(autos.begin(), autos.end(), position) == autos.end())
        return base;
    float total = 0.0f;
    for (const auto& c : columns_)
        total += c.width;
    const float extra = UI_GetBounds().width - total;
    return extra > 0.0f ? base + extra / static_cast<float>(autos.size()) : base;
}

// ---- rows and layout ----

void UI_MultiColumnTree::NeedLayout(bool deferLayout)
{
    layoutDirty_ = true;
    if (!deferLayout && deferDepth_ == 0)
        Layout();
}

void UI_MultiColumnTree::Layout() const
{
    displayed_.clear();
    AppendDisplayed(rows_, displayed_);
    layoutDirty_ = false;
    ++layouts_;
}

const UI_MultiColumnTree::RowList& UI_MultiColumnTree::GetDisplayedRows() const
{
    if (layoutDirty_)
        Layout();
    return displayed_;
}

void UI_MultiColumnTree::AppendRow(const UI_MultiColumnTreeRowPtr& row, bool deferLayout)
{
    AppendRow(row, nullptr, deferLayout);
}

void UI_MultiColumnTree::AppendRow(const UI_MultiColumnTreeRowPtr& row, const UI_MultiColumnTreeRowPtr& parent,
                                   bool deferLayout)
{
    if (!row || row->tree_)
        return; // a row lives in one place at a time
    UI_MultiColumnTreeRow* owner = (parent && allowChildren_ && parent->tree_ == this) ? parent.get() : nullptr;
    for (const UI_MultiColumnTreeRow* up = owner; up; up = up->parent_)
        if (up == row.get())
            return;
    row->tree_ = this;
    row->parent_ = owner;
    sorted_ = false;
    if (owner)
        owner->children_.push_back(row);
    else
        rows_.push_back(row);
    NeedLayout(deferLayout);
    UI_Invalidate();
}

UI_MultiColumnTreeRowPtr UI_MultiColumnTree::CreateAndAppendRow(const UI_MultiColumnTreeRowPtr& parent,
                                                                bool deferLayout, bool open)
{
    UI_MultiColumnTreeRowPtr row(new UI_MultiColumnTreeRow);
    row->open_ = open;
    AppendRow(row, parent, deferLayout);
    return row;
}

void UI_MultiColumnTree::LayoutAfterAppendRow(const UI_MultiColumnTreeRowPtr&)
{
    NeedLayout(false);
    ClampScroll();
}

UI_MultiColumnTree::ScDeferLayoutForOpenAndCloseRow::ScDeferLayoutForOpenAndCloseRow(UI_MultiColumnTree* tree)
    : tree_(tree), held_(tree && tree->ReferenceCount() > 0)
{
    if (!tree_)
        return;
    if (held_)
        tree_->AddReference();
    ++tree_->deferDepth_;
}

UI_MultiColumnTree::ScDeferLayoutForOpenAndCloseRow::~ScDeferLayoutForOpenAndCloseRow()
{
    if (!tree_)
        return;
    if (--tree_->deferDepth_ == 0 && tree_->layoutDirty_)
        tree_->Layout();
    if (held_)
        tree_->DropReference();
}

void UI_MultiColumnTree::DetachRow(UI_MultiColumnTreeRow* row, bool& selectionChanged)
{
    if (row->selected_)
        selectionChanged = true;
    row->selected_ = false;
    row->tree_ = nullptr;
    for (auto& child : row->children_)
        DetachRow(child.get(), selectionChanged);
}

void UI_MultiColumnTree::RemoveRow(const UI_MultiColumnTreeRowPtr& row)
{
    if (!row || row->tree_ != this)
        return;
    UI_MultiColumnTreeRowPtr keep = row;
    RowList& siblings = row->parent_ ? row->parent_->children_ : rows_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), row), siblings.end());
    row->parent_ = nullptr;
    bool selectionChanged = false;
    DetachRow(row.get(), selectionChanged);
    if (anchor_ && !anchor_->tree_)
        anchor_ = nullptr;
    if (dropRow_ && !dropRow_->tree_)
        dropRow_ = nullptr;
    if (pressRow_ && !pressRow_->tree_)
        pressRow_ = nullptr;
    NeedLayout(false);
    ClampScroll();
    UI_Invalidate();
    if (selectionChanged)
        NotifySelection();
}

void UI_MultiColumnTree::RemoveAllRows(bool notifySelection)
{
    bool selectionChanged = false;
    RowList rows;
    rows.swap(rows_);
    // A list emptied to be filled again mostly gets as many rows: growing from nothing would
    // reallocate it over and over.
    rows_.reserve(rows.size());
    for (auto& row : rows) {
        row->parent_ = nullptr;
        DetachRow(row.get(), selectionChanged);
    }
    anchor_ = nullptr;
    dropRow_ = nullptr;
    pressRow_ = nullptr;
    scroll_ = 0.0f;
    sorted_ = false;
    NeedLayout(false);
    UI_Invalidate();
    if (selectionChanged && notifySelection)
        NotifySelection();
}

void UI_MultiColumnTree::OpenRow(const UI_MultiColumnTreeRowPtr& row, bool open)
{
    if (!row || row->tree_ != this || row->open_ == open)
        return;
    row->open_ = open;
    bool selectionChanged = false;
    if (!open) {
        // Hidden descendants do not stay selected.
        std::vector<UI_MultiColumnTreeRow*> stack;
        for (auto& c : row->children_)
            stack.push_back(c.get());
        while (!stack.empty()) {
            UI_MultiColumnTreeRow* r = stack.back();
            stack.pop_back();
            if (r->selected_) {
                r->selected_ = false;
                selectionChanged = true;
            }
            for (auto& c : r->children_)
                stack.push_back(c.get());
        }
    }
    NeedLayout(false);
    ClampScroll();
    UI_Invalidate();
    if (selectionChanged)
        NotifySelection();
}

// ---- selection ----

UI_MultiColumnTree::RowList UI_MultiColumnTree::GetSelectedRows() const
{
    RowList selected;
    for (const auto& row : GetDisplayedRows())
        if (row->selected_)
            selected.push_back(row);
    return selected;
}

bool UI_MultiColumnTree::IsAnyRowSelected() const
{
    for (const auto& row : GetDisplayedRows())
        if (row->selected_)
            return true;
    return false;
}

void UI_MultiColumnTree::NotifySelection()
{
    const auto callback = UI_CallbackToCall(selectionChanged_);
    if (!callback)
        return;
    KeepAlive keep(this);
    const RowList selected = GetSelectedRows();
    (*callback)(selected);
}

void UI_MultiColumnTree::SelectRow(const UI_MultiColumnTreeRowPtr& row, bool select, bool extend, bool notify)
{
    if (!row || row->tree_ != this)
        return;
    bool changed = false;
    if (select) {
        if (!extend || !multiple_) {
            for (const auto& r : GetDisplayedRows())
                if (r != row && r->selected_) {
                    r->selected_ = false;
                    changed = true;
                }
        }
        if (!row->selected_) {
            row->selected_ = true;
            changed = true;
        }
        anchor_ = row;
    } else if (row->selected_) {
        row->selected_ = false;
        changed = true;
    }
    if (changed) {
        UI_Invalidate();
        if (notify)
            NotifySelection();
    }
}

void UI_MultiColumnTree::DeselectAllRows(bool notify)
{
    bool changed = false;
    for (const auto& r : GetDisplayedRows())
        if (r->selected_) {
            r->selected_ = false;
            changed = true;
        }
    if (changed) {
        UI_Invalidate();
        if (notify)
            NotifySelection();
    }
}

std::int32_t UI_MultiColumnTree::DisplayIndexOf(const UI_MultiColumnTreeRow* row) const
{
    const auto& rows = GetDisplayedRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].get() == row)
            return static_cast<std::int32_t>(i);
    return -1;
}

void UI_MultiColumnTree::MoveSelectionTo(std::int32_t index)
{
    const auto& rows = GetDisplayedRows();
    if (rows.empty())
        return;
    index = std::clamp<std::int32_t>(index, 0, static_cast<std::int32_t>(rows.size()) - 1);
    const UI_MultiColumnTreeRowPtr row = rows[static_cast<std::size_t>(index)];
    SelectRow(row, true, false, true);
    ScrollRowIntoView(row);
}

// ---- sorting ----

void UI_MultiColumnTree::SetSortColumn(std::uint32_t columnIndex, bool ascending)
{
    if (columnIndex != sortColumn_ || ascending != sortAscending_)
        sorted_ = false;
    sortColumn_ = columnIndex;
    sortAscending_ = ascending;
    UI_Invalidate();
}

zorcore::UString UI_MultiColumnTree::SortText(const UI_MultiColumnTreeRowPtr& row, std::uint32_t column) const
{
    const auto callback = UI_CallbackToCall(sortData_);
    return callback ? (*callback)(row, column) : zorcore::UString();
}

void UI_MultiColumnTree::SortTree()
{
    if (!UI_CallbackIsSet(sortData_))
        return;
    KeepAlive keep(this);
    std::vector<RowList*> lists{&rows_};
    while (!lists.empty()) {
        RowList* list = lists.back();
        lists.pop_back();
        std::vector<std::pair<zorcore::UString, UI_MultiColumnTreeRowPtr>> keyed;
        keyed.reserve(list->size());
        for (auto& row : *list)
            keyed.emplace_back(SortText(row, sortColumn_), row);
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            return sortAscending_ ? LessFolded(a.first, b.first) : LessFolded(b.first, a.first);
        });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            (*list)[i] = keyed[i].second;
        for (auto& row : *list)
            if (!row->children_.empty())
                lists.push_back(&row->children_);
    }
    sorted_ = true;
    NeedLayout(false);
    UI_Invalidate();
}

// ---- scrolling and geometry ----

float UI_MultiColumnTree::VisibleRowsHeight() const
{
    return std::max(0.0f, UI_GetBounds().height - GetHeaderHeight());
}

float UI_MultiColumnTree::MaxScroll() const
{
    const float content = kRowHeight * static_cast<float>(GetDisplayedRows().size());
    return std::max(0.0f, content - VisibleRowsHeight());
}

void UI_MultiColumnTree::ClampScroll()
{
    scroll_ = std::clamp(scroll_, 0.0f, MaxScroll());
}

void UI_MultiColumnTree::ScrollTo(float offset)
{
    const float before = scroll_;
    scroll_ = offset;
    ClampScroll();
    if (scroll_ != before)
        UI_Invalidate();
}

bool UI_MultiColumnTree::HasScrollBar() const
{
    return MaxScroll() > 0.0f && VisibleRowsHeight() > 0.0f;
}

Quillo::FloatRect UI_MultiColumnTree::GetScrollBarRect() const
{
    if (!HasScrollBar())
        return {};
    const Quillo::FloatRect b = UI_GetBounds();
    const float width = Quillo::Theme::kScrollBarWidth;
    return {b.width - width - 1.0f, GetHeaderHeight(), width, VisibleRowsHeight() - 1.0f};
}

Quillo::FloatRect UI_MultiColumnTree::GetScrollThumbRect() const
{
    const Quillo::FloatRect track = GetScrollBarRect();
    if (track.IsEmpty())
        return {};
    const float visible = VisibleRowsHeight();
    const float content = visible + MaxScroll();
    const float height = std::min(track.height, std::max(16.0f, track.height * visible / content));
    const float top = track.top + (track.height - height) * (scroll_ / MaxScroll());
    return {track.left, top, track.width, height};
}

void UI_MultiColumnTree::ScrollToTop()
{
    scroll_ = 0.0f;
    UI_Invalidate();
}

void UI_MultiColumnTree::ScrollRowIntoView(const UI_MultiColumnTreeRowPtr& row)
{
    const std::int32_t index = DisplayIndexOf(row.get());
    if (index < 0)
        return;
    const float top = kRowHeight * static_cast<float>(index);
    if (top < scroll_)
        scroll_ = top;
    else if (top + kRowHeight > scroll_ + VisibleRowsHeight())
        scroll_ = top + kRowHeight - VisibleRowsHeight();
    ClampScroll();
    UI_Invalidate();
}

Quillo::FloatRect UI_MultiColumnTree::GetRowRect(const UI_MultiColumnTreeRow* row) const
{
    const std::int32_t index = DisplayIndexOf(row);
    if (index < 0)
        return {};
    return {0.0f, GetHeaderHeight() + kRowHeight * static_cast<float>(index) - scroll_, UI_GetBounds().width,
            kRowHeight};
}

Quillo::FloatRect UI_MultiColumnTree::GetCellRect(const UI_MultiColumnTreeRow* row, std::uint32_t position) const
{
    Quillo::FloatRect r = GetRowRect(row);
    if (r.IsEmpty() || position >= columns_.size())
        return {};
    float x = 0.0f;
    for (std::uint32_t p = 0; p < position; ++p)
        x += GetColumnDisplayWidth(p);
    return {x, r.top, GetColumnDisplayWidth(position), r.height};
}

UI_MultiColumnTreeRowPtr UI_MultiColumnTree::GetRowAt(Quillo::FloatPoint point) const
{
    if (!UI_GetBounds().Contains(point) || point.y < GetHeaderHeight())
        return nullptr;
    const float y = point.y - GetHeaderHeight() + scroll_;
    const auto index = static_cast<std::size_t>(std::floor(y / kRowHeight));
    const auto& rows = GetDisplayedRows();
    return index < rows.size() ? rows[index] : nullptr;
}

std::int32_t UI_MultiColumnTree::GetColumnPositionAt(float x) const
{
    float left = 0.0f;
    for (std::uint32_t p = 0; p < columns_.size(); ++p) {
        const float w = GetColumnDisplayWidth(p);
        if (x >= left && x < left + w)
            return static_cast<std::int32_t>(p);
        left += w;
    }
    return -1;
}

// ---- events ----

void UI_MultiColumnTree::HeaderMouseDown(const MouseEvent& event, Quillo::FloatPoint local)
{
    // Near a column's right edge: a double click fits the column.
    float right = 0.0f;
    for (std::uint32_t p = 0; p < columns_.size(); ++p) {
        right += GetColumnDisplayWidth(p);
        if (std::fabs(local.x - right) <= 3.0f) {
            if (event.GetClickCount() == 2 && header_) {
                const UI_MultiColumnTreeHeaderRowPtr header = header_; // the callback may replace it
                header->FitColumn(columns_[p].id);
            }
            return;
        }
    }
    const std::int32_t position = GetColumnPositionAt(local.x);
    if (position < 0 || event.GetClickCount() != 1 || !UI_CallbackIsSet(sortData_))
        return;
    const auto column = static_cast<std::uint32_t>(position);
    SetSortColumn(column, column == sortColumn_ ? !sortAscending_ : true);
    SortTree();
}

bool UI_MultiColumnTree::UI_DoMouseDown(const MouseEvent& event, Quillo::FloatPoint local)
{
    KeepAlive keep(this);
    pressRow_ = nullptr;
    pressFired_ = false;
    dragStarted_ = false;
    if (local.y < GetHeaderHeight()) {
        HeaderMouseDown(event, local);
        return true;
    }
    if (const Quillo::FloatRect track = GetScrollBarRect(); track.Contains(local)) {
        const Quillo::FloatRect thumb = GetScrollThumbRect();
        if (thumb.Contains(local)) {
            thumbDrag_ = true;
            thumbGrab_ = local.y - thumb.top;
            UI_Invalidate();
        } else {
            ScrollTo(scroll_ + (local.y < thumb.top ? -1.0f : 1.0f) * std::max(kRowHeight, VisibleRowsHeight() - kRowHeight));
        }
        return true;
    }
    const UI_MultiColumnTreeRowPtr row = GetRowAt(local);
    const ModifierFlags mods = event.GetModifiers();
    if (!row) {
        if (deselectOnEmptyClick_ && noneSelected_)
            DeselectAllRows(true);
        return true;
    }
    if (multiple_ && (mods & kModifier_Command)) {
        const bool onlyOne = row->selected_ && GetSelectedRows().size() == 1;
        if (!row->selected_)
            SelectRow(row, true, true, true);
        else if (!onlyOne || noneSelected_)
            SelectRow(row, false, false, true);
    } else if (multiple_ && (mods & kModifier_Shift) && anchor_ && anchor_->tree_ == this) {
        const std::int32_t a = DisplayIndexOf(anchor_.get());
        const std::int32_t b = DisplayIndexOf(row.get());
        const auto& rows = GetDisplayedRows();
        bool changed = false;
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(rows.size()); ++i) {
            const bool want = i >= std::min(a, b) && i <= std::max(a, b);
            if (rows[static_cast<std::size_t>(i)]->selected_ != want) {
                rows[static_cast<std::size_t>(i)]->selected_ = want;
                changed = true;
            }
        }
        if (changed) {
            UI_Invalidate();
            NotifySelection();
        }
    } else {
        SelectRow(row, true, false, true);
    }
    if (row->tree_ != this)
        return true; // a callback removed it
    pressRow_ = row;
    pressPoint_ = local;
    if (event.GetClickCount() <= 1) {
        pressFired_ = true;
        if (const auto callback = UI_CallbackToCall(clickDown_))
            (*callback)(row, local, mods, event.GetClickCount());
    } else if (event.GetClickCount() == 2) {
        if (const auto callback = UI_CallbackToCall(doubleClicked_))
            (*callback)(row, local, mods, event.GetClickCount());
    }
    return true;
}

void UI_MultiColumnTree::UI_DoMouseMoved(const MouseEvent& event, Quillo::FloatPoint local)
{
    if (thumbDrag_) {
        const Quillo::FloatRect track = GetScrollBarRect();
        const Quillo::FloatRect thumb = GetScrollThumbRect();
        const float travel = track.height - thumb.height;
        if (travel > 0.0f)
            ScrollTo((local.y - thumbGrab_ - track.top) / travel * MaxScroll());
        return;
    }
    if (!pressRow_ || dragStarted_ || !rowDragging_)
        return;
    const float dx = local.x - pressPoint_.x;
    const float dy = local.y - pressPoint_.y;
    if (std::sqrt(dx * dx + dy * dy) < kDragThreshold)
        return;
    dragStarted_ = true;
    if (const auto callback = UI_CallbackToCall(rowsDragged_)) {
        KeepAlive keep(this);
        (*callback)(event);
    }
}

void UI_MultiColumnTree::UI_DoMouseUp(const MouseEvent& event, Quillo::FloatPoint local)
{
    if (thumbDrag_) {
        thumbDrag_ = false;
        UI_Invalidate();
        return;
    }
    const UI_MultiColumnTreeRowPtr row = pressRow_;
    const bool fired = pressFired_;
    pressRow_ = nullptr;
    pressFired_ = false;
    dragStarted_ = false;
    const auto callback = UI_CallbackToCall(clickUp_);
    if (row && fired && callback) {
        KeepAlive keep(this);
        (*callback)(row, local, event.GetModifiers(), 1);
    }
}

bool UI_MultiColumnTree::UI_DoMouseWheel(const MouseEvent& event, Quillo::FloatPoint)
{
    scroll_ += event.GetWheelDelta() * kRowHeight;
    ClampScroll();
    UI_Invalidate();
    return true;
}

bool UI_MultiColumnTree::UI_DoKeyPress(const KeyboardEvent& event)
{
    if (!event.IsKeyDown())
        return false;
    const auto& rows = GetDisplayedRows();
    const RowList selected = GetSelectedRows();
    const std::int32_t current = selected.empty() ? -1 : DisplayIndexOf(selected.front().get());
    const auto page = static_cast<std::int32_t>(std::max(1.0f, std::floor(VisibleRowsHeight() / kRowHeight)));
    const auto last = static_cast<std::int32_t>(rows.size()) - 1;
    switch (event.GetCode()) {
    case kKeyboardCode_UpArrow:
        MoveSelectionTo(current < 0 ? last : current - 1);
        return true;
    case kKeyboardCode_DownArrow:
        MoveSelectionTo(current < 0 ? 0 : current + 1);
        return true;
    case kKeyboardCode_Home:
        MoveSelectionTo(0);
        return true;
    case kKeyboardCode_End:
        MoveSelectionTo(last);
        return true;
    case kKeyboardCode_PageUp:
        MoveSelectionTo(current < 0 ? 0 : current - page);
        return true;
    case kKeyboardCode_PageDown:
        MoveSelectionTo(current < 0 ? 0 : current + page);
        return true;
    case kKeyboardCode_LeftArrow:
    case kKeyboardCode_RightArrow:
        if (allowChildren_ && current >= 0 && !rows[static_cast<std::size_t>(current)]->children_.empty()) {
            OpenRow(rows[static_cast<std::size_t>(current)], event.GetCode() == kKeyboardCode_RightArrow);
            return true;
        }
        return false;
    case kKeyboardCode_Character: {
        if (!typeSelect_ || rows.empty() || (event.GetModifiers() & kModifier_Command))
            return false;
        const char16_t wanted = FoldAscii(event.GetCharacter());
        const auto count = static_cast<std::int32_t>(rows.size());
        for (std::int32_t step = 1; step <= count; ++step) {
            const std::int32_t i = (current + step + count) % count;
            const zorcore::UString text = SortText(rows[static_cast<std::size_t>(i)], sortColumn_);
            if (!text.empty() && FoldAscii(text.front()) == wanted) {
                MoveSelectionTo(i);
                return true;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

bool UI_MultiColumnTree::UI_AcceptsDrops() const
{
    return UI_CallbackIsSet(dropSupport_);
}

bool UI_MultiColumnTree::UI_DoDragAction(DropAction action, const OS_ReceivedData* data, Quillo::FloatPoint local,
                                         std::uint32_t* effect)
{
    const auto callback = UI_CallbackToCall(dropSupport_);
    if (!callback)
        return false;
    KeepAlive keep(this);
    const UI_MultiColumnTreeRowPtr row = action == kDropAction_Leave ? nullptr : GetRowAt(local);
    DropSupportData support;
    support.receivedData = data;
    support.dropEffect = effect;
    support.row = row.get();
    support.point = local;
    (*callback)(action, &support);
    if (action == kDropAction_Enter || action == kDropAction_Move) {
        dropRow_ = (dragOverRow_ && support.accept) ? row : nullptr;
    } else {
        dropRow_ = nullptr;
        if (action == kDropAction_Leave)
            showDragFeedback_ = false;
    }
    UI_Invalidate();
    return support.accept;
}

void UI_MultiColumnTree::ShowDragFeedback(bool show)
{
    if (showDragFeedback_ == show)
        return;
    showDragFeedback_ = show;
    UI_Invalidate();
}

// ---- drawing ----

void UI_MultiColumnTree::UI_DrawSelf(Quillo::Context& context)
{
    const Quillo::FloatRect bounds = UI_GetBounds();
    const bool focused = UI_HasFocus();
    Quillo::ControlState state;
    state.disabled = UI_IsDisabled();
    state.focused = indicateFocus_ && focused;
    Quillo::Theme::DrawListFrame(context, bounds, state);

    const float headerHeight = GetHeaderHeight();
    if (header_) {
        const Quillo::FloatRect headerRect{0.0f, 0.0f, bounds.width, headerHeight};
        Quillo::Theme::DrawHeaderBackground(context, headerRect);
        float x = 0.0f;
        for (std::uint32_t p = 0; p < columns_.size(); ++p) {
            const float w = GetColumnDisplayWidth(p);
            Quillo::SortIndicator sort = Quillo::kSortIndicator_None;
            if (header_->IsSortIndicatorShown() && sorted_ && p == sortColumn_ && UI_CallbackIsSet(sortData_))
                sort = sortAscending_ ? Quillo::kSortIndicator_Ascending : Quillo::kSortIndicator_Descending;
            Quillo::Theme::DrawHeaderCell(context, {x, 0.0f, w, headerHeight}, columns_[p].title, sort);
            x += w;
        }
    }

    const Quillo::FloatRect content{0.0f, headerHeight, bounds.width, std::max(0.0f, bounds.height - headerHeight)};
    context.SaveState();
    context.ClipToRect(content);
    const auto& rows = GetDisplayedRows();
    const bool scrollBar = HasScrollBar();
    const auto first = static_cast<std::size_t>(std::max(0.0f, std::floor(scroll_ / kRowHeight)));
    for (std::size_t i = first; i < rows.size(); ++i) {
        const Quillo::FloatRect rowRect{0.0f, headerHeight + kRowHeight * static_cast<float>(i) - scroll_,
                                        bounds.width, kRowHeight};
        if (rowRect.top >= bounds.height)
            break;
        const UI_MultiColumnTreeRowPtr& row = rows[i];
        Quillo::FloatRect selectionRect = rowRect;
        if (!fullRowSelection_ && !columns_.empty())
            selectionRect.width = GetColumnDisplayWidth(0);
        Quillo::Theme::DrawRowBackground(context, rowRect, static_cast<int>(i), false, focused);
        if (row->selected_)
            Quillo::Theme::DrawRowBackground(context, selectionRect, static_cast<int>(i), true, focused);
        if (const auto drawCell = UI_CallbackToCall(drawCell_)) {
            // A cell that runs past the visible rows gets the part that shows, so its text
            // ends in an ellipsis there rather than under the edge.
            const float visibleRight = bounds.width - (scrollBar ? Quillo::Theme::kScrollBarWidth + 1.0f : 0.0f);
            float x = 0.0f;
            for (std::uint32_t p = 0; p < columns_.size(); ++p) {
                const float w = GetColumnDisplayWidth(p);
                if (x >= visibleRight)
                    break;
                context.SaveState();
                (*drawCell)(&context, row, p, Quillo::FloatRect{x, rowRect.top, std::min(w, visibleRight - x), kRowHeight});
                context.RestoreState();
                x += w;
            }
        }
        if (row == dropRow_)
            Quillo::Theme::DrawDragFeedback(context, rowRect, Quillo::kDragFeedback_OnRow);
    }
    context.RestoreState();
    if (scrollBar)
        Quillo::Theme::DrawScrollBar(context, GetScrollBarRect(), GetScrollThumbRect(), thumbDrag_);
    // The header and the rows span the whole width: draw the frame's edge again over them.
    const Quillo::SupplierInterface& supplier = context.GetSupplier();
    context.StrokeRect(bounds, supplier.CreateSolidBrush(supplier.GetColor(Quillo::kColor_Border)));
    if (showDragFeedback_)
        Quillo::Theme::DrawDragFeedback(context, bounds, Quillo::kDragFeedback_Whole);
    if (state.focused)
        Quillo::Theme::DrawFocusRing(context, bounds);
}

} // namespace zorui

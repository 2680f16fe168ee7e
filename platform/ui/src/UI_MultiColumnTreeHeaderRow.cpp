#include <zorui/UI_MultiColumnTreeHeaderRow.h>

#include <zorui/UI_MultiColumnTree.h>

#include <algorithm>

namespace zorui {

UI_MultiColumnTreeHeaderRow::UI_MultiColumnTreeHeaderRow(UI_MultiColumnTree* tree) : tree_(tree)
{
    if (tree_)
        tree_->SetHeader(this);
}

UI_MultiColumnTreeHeaderRow::~UI_MultiColumnTreeHeaderRow() = default;

std::uint32_t UI_MultiColumnTreeHeaderRow::AppendColumn(const zorcore::UString& title, std::uint32_t wantedID)
{
    if (!tree_)
        return 0;
    auto& columns = tree_->columns_;
    const bool taken =
        std::any_of(columns.begin(), columns.end(), [&](const auto& c) { return c.id == wantedID; });
    const std::uint32_t id = (wantedID != 0 && !taken) ? wantedID : tree_->NextColumnID();
    columns.push_back({id, title, UI_MultiColumnTree::kDefaultColumnWidth});
    tree_->UI_Invalidate();
    return id;
}

std::int32_t UI_MultiColumnTreeHeaderRow::GetColumnIndex(std::uint32_t columnID) const
{
    if (!tree_ || columnID == 0)
        return -1;
    const auto& columns = tree_->columns_;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].id == columnID)
            return static_cast<std::int32_t>(i);
    return -1;
}

void UI_MultiColumnTreeHeaderRow::SetColumnWidth(std::uint32_t columnID, float width)
{
    const std::int32_t index = GetColumnIndex(columnID);
    if (index >= 0)
        tree_->SetColumnWidth(static_cast<std::uint32_t>(index), width);
}

float UI_MultiColumnTreeHeaderRow::GetColumnWidth(std::uint32_t columnID) const
{
    const std::int32_t index = GetColumnIndex(columnID);
    return index >= 0 ? tree_->GetColumnWidth(static_cast<std::uint32_t>(index)) : 0.0f;
}

std::uint32_t UI_MultiColumnTreeHeaderRow::GetColumnAt(std::uint32_t index) const
{
    if (!tree_ || index >= tree_->columns_.size())
        return 0;
    return tree_->columns_[index].id;
}

zorcore::UString UI_MultiColumnTreeHeaderRow::GetColumnTitle(std::uint32_t index) const
{
    if (!tree_ || index >= tree_->columns_.size())
        return {};
    return tree_->columns_[index].title;
}

float UI_MultiColumnTreeHeaderRow::GetColumnBestFitWidth(std::uint32_t columnID) const
{
    const auto callback = UI_CallbackToCall(bestFit_);
    return callback ? (*callback)(columnID) : 0.0f;
}

void UI_MultiColumnTreeHeaderRow::FitColumn(std::uint32_t columnID)
{
    if (UI_CallbackIsSet(bestFit_) && GetColumnIndex(columnID) >= 0)
        SetColumnWidth(columnID, GetColumnBestFitWidth(columnID));
}

} // namespace zorui

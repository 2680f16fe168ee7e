#include <zorui/UI_MultiColumnTreeHeaderRow.h>

#include <zorui/UI_MultiColumnTree.h>

#include <algorithm>

namespace zorui {

UI_MultiColumnTreeHeaderRow::UI_MultiColumnTreeHeaderRow(UI_MultiColumnTree* tree) : fTree(tree)
{
    if (fTree)
        fTree->SetHeader(this);
}

UI_MultiColumnTreeHeaderRow::~UI_MultiColumnTreeHeaderRow() = default;

std::uint32_t UI_MultiColumnTreeHeaderRow::AppendColumn(const zorcore::UString& title, std::uint32_t wantedID)
{
    if (!fTree)
        return 0;
    auto& columns = fTree->fColumns;
    const bool taken =
        std::any_of(columns.begin(), columns.end(), [&](const auto& c) { return c.id == wantedID; });
    const std::uint32_t id = (wantedID != 0 && !taken) ? wantedID : fTree->NextColumnID();
    columns.push_back({id, title, UI_MultiColumnTree::kDefaultColumnWidth});
    fTree->UI_Invalidate();
    return id;
}

std::int32_t UI_MultiColumnTreeHeaderRow::GetColumnIndex(std::uint32_t columnID) const
{
    if (!fTree || columnID == 0)
        return -1;
    const auto& columns = fTree->fColumns;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].id == columnID)
            return static_cast<std::int32_t>(i);
    return -1;
}

void UI_MultiColumnTreeHeaderRow::SetColumnWidth(std::uint32_t columnID, float width)
{
    const std::int32_t index = GetColumnIndex(columnID);
    if (index >= 0)
        fTree->SetColumnWidth(static_cast<std::uint32_t>(index), width);
}

float UI_MultiColumnTreeHeaderRow::GetColumnWidth(std::uint32_t columnID) const
{
    const std::int32_t index = GetColumnIndex(columnID);
    return index >= 0 ? fTree->GetColumnWidth(static_cast<std::uint32_t>(index)) : 0.0f;
}

std::uint32_t UI_MultiColumnTreeHeaderRow::GetColumnAt(std::uint32_t index) const
{
    if (!fTree || index >= fTree->fColumns.size())
        return 0;
    return fTree->fColumns[index].id;
}

zorcore::UString UI_MultiColumnTreeHeaderRow::GetColumnTitle(std::uint32_t index) const
{
    if (!fTree || index >= fTree->fColumns.size())
        return {};
    return fTree->fColumns[index].title;
}

float UI_MultiColumnTreeHeaderRow::GetColumnBestFitWidth(std::uint32_t columnID) const
{
    const auto callback = UI_CallbackToCall(fBestFit);
    return callback ? (*callback)(columnID) : 0.0f;
}

void UI_MultiColumnTreeHeaderRow::FitColumn(std::uint32_t columnID)
{
    if (UI_CallbackIsSet(fBestFit) && GetColumnIndex(columnID) >= 0)
        SetColumnWidth(columnID, GetColumnBestFitWidth(columnID));
}

} // namespace zorui

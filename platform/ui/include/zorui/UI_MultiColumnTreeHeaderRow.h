#pragma once

#include <zorui/Export.h>
#include <zorui/UI_Callback.h>

#include <zorcore/RefCounted.h>
#include <zorcore/UString.h>

#include <cstdint>

namespace zorui {

class UI_MultiColumnTree;

// The header of a UI_MultiColumnTree: the columns' titles and identifiers. Constructing one
// on a tree installs it there (replacing any previous header); the tree keeps it alive.
// Column identifiers are non-zero; indexes and positions count columns from the left.
class ZORUI_API UI_MultiColumnTreeHeaderRow : public zorcore::RefCountedObject {
public:
    using BestFitWidthFunction = UI_Callback<float(std::uint32_t columnID)>;

    explicit UI_MultiColumnTreeHeaderRow(UI_MultiColumnTree* tree);
    ~UI_MultiColumnTreeHeaderRow() override;

    UI_MultiColumnTree* GetTree() const { return tree_; }

    // Appends a column; wantedID is used when it is not 0 and not taken, otherwise the next
    // free identifier. Returns the identifier given.
    std::uint32_t AppendColumn(const zorcore::UString& title, std::uint32_t wantedID);
    void SetColumnWidth(std::uint32_t columnID, float width);
    float GetColumnWidth(std::uint32_t columnID) const;
    // The identifier of the column at an index; 0 when there is none.
    std::uint32_t GetColumnAt(std::uint32_t index) const;
    // The index of a column, or -1.
    std::int32_t GetColumnIndex(std::uint32_t columnID) const;
    zorcore::UString GetColumnTitle(std::uint32_t index) const;

    void ShowSortIndicator(bool show) { showSortIndicator_ = show; }
    bool IsSortIndicatorShown() const { return showSortIndicator_; }

    // Asked for a column's best-fit width when the user double-clicks the column's right edge.
    void SetColumnBestFitWidthCallback(const BestFitWidthFunction& function) { bestFit_ = function; }
    // The callback's answer; 0 without a callback.
    float GetColumnBestFitWidth(std::uint32_t columnID) const;
    // Sets the column to its best fit (when there is a callback).
    void FitColumn(std::uint32_t columnID);

private:
    friend class UI_MultiColumnTree;

    UI_MultiColumnTree* tree_;
    BestFitWidthFunction bestFit_;
    bool showSortIndicator_ = true;
};

using UI_MultiColumnTreeHeaderRowPtr = zorcore::RefPtr<UI_MultiColumnTreeHeaderRow>;

} // namespace zorui

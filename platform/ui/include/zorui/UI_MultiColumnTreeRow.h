#pragma once

#include <zorui/Export.h>

#include <zorcore/RefCounted.h>

#include <vector>

namespace zorui {

class UI_MultiColumnTree;

// One row of a UI_MultiColumnTree. Rows carry no text: the tree's callbacks draw and sort
// them. A row belongs to at most one tree at a time.
class ZORUI_API UI_MultiColumnTreeRow : public zorcore::RefCountedObject {
public:
    UI_MultiColumnTreeRow();
    ~UI_MultiColumnTreeRow() override;

    UI_MultiColumnTree* GetTree() const { return tree_; }
    UI_MultiColumnTreeRow* GetParentRow() const { return parent_; }
    const std::vector<zorcore::RefPtr<UI_MultiColumnTreeRow>>& GetChildRows() const { return children_; }
    bool IsOpen() const { return open_; }
    bool IsSelected() const { return selected_; }

private:
    friend class UI_MultiColumnTree;

    UI_MultiColumnTree* tree_ = nullptr;
    UI_MultiColumnTreeRow* parent_ = nullptr;
    std::vector<zorcore::RefPtr<UI_MultiColumnTreeRow>> children_;
    bool open_ = true;
    bool selected_ = false;
};

using UI_MultiColumnTreeRowPtr = zorcore::RefPtr<UI_MultiColumnTreeRow>;

} // namespace zorui

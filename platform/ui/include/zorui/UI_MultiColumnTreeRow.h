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

    UI_MultiColumnTree* GetTree() const { return fTree; }
    UI_MultiColumnTreeRow* GetParentRow() const { return fParent; }
    const std::vector<zorcore::RefPtr<UI_MultiColumnTreeRow>>& GetChildRows() const { return fChildren; }
    bool IsOpen() const { return fOpen; }
    bool IsSelected() const { return fSelected; }

private:
    friend class UI_MultiColumnTree;

    UI_MultiColumnTree* fTree = nullptr;
    UI_MultiColumnTreeRow* fParent = nullptr;
    std::vector<zorcore::RefPtr<UI_MultiColumnTreeRow>> fChildren;
    bool fOpen = true;
    bool fSelected = false;
};

using UI_MultiColumnTreeRowPtr = zorcore::RefPtr<UI_MultiColumnTreeRow>;

} // namespace zorui

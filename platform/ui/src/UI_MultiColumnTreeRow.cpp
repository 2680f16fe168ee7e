#include <zorui/UI_MultiColumnTreeRow.h>

namespace zorui {

UI_MultiColumnTreeRow::UI_MultiColumnTreeRow() = default;

UI_MultiColumnTreeRow::~UI_MultiColumnTreeRow()
{
    for (auto& child : fChildren)
        child->fParent = nullptr;
}

} // namespace zorui

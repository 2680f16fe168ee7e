#include <zorui/UI_MultiColumnTreeRow.h>

namespace zorui {

UI_MultiColumnTreeRow::UI_MultiColumnTreeRow() = default;

UI_MultiColumnTreeRow::~UI_MultiColumnTreeRow()
{
    for (auto& child : children_)
        child->parent_ = nullptr;
}

} // namespace zorui

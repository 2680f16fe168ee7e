#pragma once

#include <zorui/UI_MultiColumnTreeRow.h>

#include <quillo/FloatPoint.h>

#include <cstdint>

namespace zorui {

class OS_ReceivedData;

// What a tree's drop-support callback gets at each step of a drag over the tree.
struct DropSupportData {
    // The dragged data; null when the drag carries nothing readable.
    const OS_ReceivedData* receivedData = nullptr;
    // The effect the target answers with (kDropEffect_*); null when nobody asks.
    std::uint32_t* dropEffect = nullptr;
    // The row under the pointer; null beside the rows (empty space, the header).
    UI_MultiColumnTreeRow* row = nullptr;
    // Set by the callback: whether a drop here would be taken.
    bool accept = false;
    // Where the pointer is, in the tree's coordinates.
    Quillo::FloatPoint point;
};

} // namespace zorui

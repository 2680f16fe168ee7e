#pragma once

#include <zorui/Export.h>

#include <zorcore/UString.h>

#include <utility>
#include <vector>

namespace zorui {

// The data of a drag, as a drop target sees it: strings stored under data type names.
class ZORUI_API OS_ReceivedData {
public:
    using Item = std::pair<zorcore::UString, zorcore::UString>; // type, text

    OS_ReceivedData() = default;
    explicit OS_ReceivedData(std::vector<Item> items) : items_(std::move(items)) {}

    bool HasDataType(const zorcore::UString& type) const;
    // The string stored under the type (exact comparison); false, out untouched, when none.
    bool GetAsString(const zorcore::UString& type, zorcore::UString& out) const;
    const std::vector<Item>& GetItems() const { return items_; }

private:
    std::vector<Item> items_;
};

} // namespace zorui

#include <zorui/OS_ReceivedData.h>

namespace zorui {

bool OS_ReceivedData::HasDataType(const zorcore::UString& type) const
{
    for (const auto& item : items_)
        if (item.first == type)
            return true;
    return false;
}

bool OS_ReceivedData::GetAsString(const zorcore::UString& type, zorcore::UString& out) const
{
    for (const auto& item : items_)
        if (item.first == type) {
            out = item.second;
            return true;
        }
    return false;
}

} // namespace zorui

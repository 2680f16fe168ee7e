#include "RefMarkers.h"

namespace zorrefapp {

MIRVASDK_Result RefMarkers::GetMarkerCount(MIRVASDK_U32* outCount) const
{
    if (!outCount)
        return MIRVASDK_BadParameter;
    *outCount = model_.GetMarkerCount();
    return MIRVASDK_Success;
}

MIRVASDK_Result RefMarkers::GetMarkerName(MIRVASDK_U32 index, MIRVASDK_U32 maxLength, zorcore::UString& outName) const
{
    std::string name;
    if (!model_.GetMarkerName(index, name))
        return MIRVASDK_BadParameter;
    outName = zorcore::UTF8to16(name);
    if (maxLength != 0 && outName.size() > maxLength) {
        // Never keep half of a surrogate pair.
        std::size_t cut = maxLength;
        if ((outName[cut - 1] & 0xFC00) == 0xD800)
            --cut;
        outName.resize(cut);
    }
    return MIRVASDK_Success;
}

MIRVASDK_Result RefMarkers::GotoMarker(MIRVASDK_U32 index)
{
    return model_.GotoMarker(index) ? MIRVASDK_Success : MIRVASDK_BadParameter;
}

} // namespace zorrefapp

#pragma once

#include <zorui/Export.h>
#include <zorui/OS_ReceivedData.h>
#include <zorui/PlatformEvent.h>

#include <zorcore/UString.h>

#include <cstdint>

namespace zorui {

// Registers a data type name for drags and the clipboard; the same name always gets the same
// number (numbers of custom types start at 1000).
ZORUI_API std::uint32_t RegisterCustomDataType(const zorcore::UString& typeName);
// The number of a registered type, 0 when it was never registered.
ZORUI_API std::uint32_t GetCustomDataType(const zorcore::UString& typeName);

// The sending side of a drag, started from the event that began it (a mouse event's
// GetOSEvent).
class ZORUI_API OS_SendData {
public:
    explicit OS_SendData(const PlatformEvent* osEvent);
    ~OS_SendData();
    OS_SendData(const OS_SendData&) = delete;
    OS_SendData& operator=(const OS_SendData&) = delete;

    // Stores text under a type, replacing what that type held.
    void PutAsString(const zorcore::UString& type, const zorcore::UString& text);
    const OS_ReceivedData& GetData() const { return data_; }

    // Runs the drag until the mouse button is released (or Escape is pressed): drop targets
    // under the pointer see it enter, move, leave and drop. allowedEffects is a mask of
    // kDropEffect_* values; effect (may be null) receives the effect of the drop, 0 when
    // nothing took it. Returns true when a target took the drop.
    bool DoDragAndDrop(std::uint32_t allowedEffects, std::uint32_t* effect);

private:
    PlatformEvent origin_;
    bool hasOrigin_;
    OS_ReceivedData data_;
    bool running_ = false;
};

} // namespace zorui

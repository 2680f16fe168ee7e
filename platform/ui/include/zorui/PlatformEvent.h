#pragma once

#include <zorui/PlatformWindow.h>

#include <quillo/FloatPoint.h>

#include <cstdint>

namespace zorui {

// What the window system reported, as the toolkit received it. Drags start from one
// (OS_SendData) so that the drag session knows where the pointer went down.
struct PlatformEvent {
    PlatformWindow* window = nullptr;
    Quillo::FloatPoint windowPoint; // in the window's coordinates
    std::uint32_t sequence = 0;     // order of arrival
};

} // namespace zorui

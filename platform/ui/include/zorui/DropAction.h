#pragma once

#include <cstdint>

namespace zorui {

// Steps of a drag over a drop target, in the order they happen.
enum DropAction : std::uint32_t {
    kDropAction_Enter = 0, // the pointer entered the target
    kDropAction_Move = 1,  // the pointer moved over the target
    kDropAction_Leave = 2, // the pointer left, or the drag ended elsewhere or was refused
    kDropAction_Drop = 3,  // released over the target after it accepted
};

// Drop effects: the allowed-effects mask of OS_SendData::DoDragAndDrop and the effect a target
// answers with.
inline constexpr std::uint32_t kDropEffect_None = 0;
inline constexpr std::uint32_t kDropEffect_Copy = 1;
inline constexpr std::uint32_t kDropEffect_Move = 2;
inline constexpr std::uint32_t kDropEffect_Link = 4;

} // namespace zorui

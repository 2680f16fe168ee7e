#pragma once

#include <zorcore/Export.h>

#include <cstdint>

namespace zorcore {

// A monotonic clock in ticks of an unspecified unit.
class ZORCORE_API HighPrecisionTime {
public:
    static std::uint64_t GetTickCount() noexcept;
    static std::int64_t ConvertToNanos(std::uint64_t ticks) noexcept;
};

} // namespace zorcore

#include <zorcore/HighPrecisionTime.h>

#include <ctime>
#include <limits>

namespace zorcore {

// Ticks are CLOCK_MONOTONIC nanoseconds, the clock the executors' timers use.
std::uint64_t HighPrecisionTime::GetTickCount() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

std::int64_t HighPrecisionTime::ConvertToNanos(std::uint64_t ticks) noexcept
{
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(ticks > kMax ? kMax : ticks);
}

} // namespace zorcore

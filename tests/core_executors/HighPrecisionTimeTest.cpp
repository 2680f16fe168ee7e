#include <zorcore/HighPrecisionTime.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using zorcore::HighPrecisionTime;

TEST(HighPrecisionTime, TicksAreMonotonicAndConvertToElapsedNanoseconds)
{
    const std::uint64_t start = HighPrecisionTime::GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::uint64_t end = HighPrecisionTime::GetTickCount();
    ASSERT_GE(end, start);
    const std::int64_t elapsed = HighPrecisionTime::ConvertToNanos(end) - HighPrecisionTime::ConvertToNanos(start);
    EXPECT_GE(elapsed, 20'000'000);
    EXPECT_GT(HighPrecisionTime::ConvertToNanos(start), 0);
    // Out-of-range ticks saturate instead of wrapping to a negative time.
    EXPECT_GT(HighPrecisionTime::ConvertToNanos(~std::uint64_t{0}), 0);
}

// Runs a host object's two update timers for a while and prints how evenly they tick:
// the distribution of |period - 10 ms| and the number of ticks, per timer, once with idle
// hooks and once with hooks that work for 3 ms.
//
// Usage: bench_timer_rhythm [seconds per run, default 5]

#include <zorcontrolsurfacehost/ControlSurfaceHostBase.h>

#include <zorcore/Executor.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace csh = zorcontrolsurfacehost;
using Clock = std::chrono::steady_clock;

namespace {

void Work(std::chrono::microseconds duration)
{
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
    }
}

class RhythmHost : public csh::ControlSurfaceHostBase {
public:
    explicit RhythmHost(std::chrono::microseconds hookWork) : hookWork_(hookWork) {}

    using csh::ControlSurfaceHostBase::StartUpdateTimers;
    using csh::ControlSurfaceHostBase::StopUpdateTimers;

    void OnUpdateTimer() override
    {
        updateStarts.push_back(Clock::now());
        Work(hookWork_);
    }
    void OnControlSurfaceUpdateTimer() override
    {
        {
            std::lock_guard lock(mutex);
            workerStarts.push_back(Clock::now());
        }
        Work(hookWork_);
    }

    std::vector<Clock::time_point> updateStarts;
    std::mutex mutex;
    std::vector<Clock::time_point> workerStarts;

private:
    std::chrono::microseconds hookWork_;
};

void Report(const char* run, const char* timer, const std::vector<Clock::time_point>& starts)
{
    std::vector<double> deviations;
    for (std::size_t i = 1; i < starts.size(); ++i) {
        const double periodMs = std::chrono::duration<double, std::milli>(starts[i] - starts[i - 1]).count();
        deviations.push_back(std::fabs(periodMs - 10.0));
    }
    std::sort(deviations.begin(), deviations.end());
    auto percentile = [&](double p) {
        if (deviations.empty())
            return 0.0;
        const std::size_t index = std::min(deviations.size() - 1, static_cast<std::size_t>(p * deviations.size()));
        return deviations[index];
    };
    std::printf("%-10s %-16s ticks %5zu   |period-10ms| p50 %6.3f ms  p99 %6.3f ms  max %7.3f ms\n", run, timer,
                starts.size(), percentile(0.50), percentile(0.99), deviations.empty() ? 0.0 : deviations.back());
}

void Run(const char* name, std::chrono::microseconds hookWork, std::chrono::milliseconds duration)
{
    const zorcore::RefPtr<RhythmHost> host(new RhythmHost(hookWork));
    host->updateStarts.reserve(2000);
    host->workerStarts.reserve(2000);
    host->StartUpdateTimers();
    zorcore::EventLoop::Current().RunFor(duration);
    host->StopUpdateTimers();
    // Let a worker tick in flight finish before reading its record.
    zorcore::EventLoop::Current().RunFor(std::chrono::milliseconds(50));
    Report(name, "update (loop)", host->updateStarts);
    std::lock_guard lock(host->mutex);
    Report(name, "worker (pool)", host->workerStarts);
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::chrono::milliseconds duration(seconds * 1000);
    std::printf("%d s per run, target period 10 ms\n", seconds);
    Run("idle hook", std::chrono::microseconds(0), duration);
    Run("3 ms hook", std::chrono::microseconds(3000), duration);
    return 0;
}

// Runs a host object's two update timers for a while and prints how evenly they tick: the
// distribution of |period - 10 ms| and the number of ticks, per timer, once with idle hooks
// and once with hooks that work for 3 ms. Beside them, in the same run and at the same time,
// bare Boost.Asio steady-timer chains with the same delay rule (one on an io_context of its
// own thread, one on an Asio thread pool) give the floor the machine allows; the ratio
// host p99 / bare p99 is printed per timer.
//
// Usage: bench_timer_rhythm [seconds per run, default 5]

#include <utility> // before Asio: see DESIGN.md

#include <zorcontrolsurfacehost/ControlSurfaceHostBase.h>

#include <zorcore/Executor.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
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

std::uint32_t ElapsedMs(Clock::time_point start, Clock::time_point end)
{
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count());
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

// A steady-timer chain straight on Asio: the hook, then the next wait by the host's rule.
// Its handlers run one after another, so starts needs no lock.
class BareChain {
public:
    template <typename Context>
    BareChain(Context& context, std::chrono::microseconds hookWork) : timer_(context), hookWork_(hookWork)
    {
        starts.reserve(2000);
    }
    void Start() { Arm(10); }
    void Stop() { stopping_ = true; }

    std::vector<Clock::time_point> starts;

private:
    void Arm(std::uint32_t delayMs)
    {
        timer_.expires_after(std::chrono::milliseconds(delayMs));
        timer_.async_wait([this](const boost::system::error_code& error) {
            if (error || stopping_)
                return;
            const auto start = Clock::now();
            starts.push_back(start);
            Work(hookWork_);
            Arm(csh::ControlSurfaceHostBase::NextTimerDelay(ElapsedMs(start, Clock::now()), 10));
        });
    }

    boost::asio::steady_timer timer_;
    std::chrono::microseconds hookWork_;
    std::atomic<bool> stopping_{false};
};

struct Stats {
    std::size_t ticks = 0;
    double p50 = 0, p99 = 0, max = 0;
};

Stats Measure(const std::vector<Clock::time_point>& starts)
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
        return deviations[std::min(deviations.size() - 1, static_cast<std::size_t>(p * deviations.size()))];
    };
    return {starts.size(), percentile(0.50), percentile(0.99), deviations.empty() ? 0.0 : deviations.back()};
}

void Report(const char* run, const char* timer, const std::vector<Clock::time_point>& hostStarts,
            const std::vector<Clock::time_point>& bareStarts)
{
    const Stats host = Measure(hostStarts);
    const Stats bare = Measure(bareStarts);
    std::printf("%-10s %-14s host ticks %5zu p50 %6.3f p99 %6.3f max %7.3f ms | bare Asio ticks %5zu p99 %6.3f max "
                "%7.3f ms | p99 ratio %.2f\n",
                run, timer, host.ticks, host.p50, host.p99, host.max, bare.ticks, bare.p99, bare.max,
                bare.p99 > 0 ? host.p99 / bare.p99 : 0.0);
}

void Run(const char* name, std::chrono::microseconds hookWork, std::chrono::milliseconds duration)
{
    // The bare chains: a loop thread of their own and an Asio pool as large as the host's.
    boost::asio::io_context loop;
    auto guard = boost::asio::make_work_guard(loop);
    BareChain bareLoop(loop, hookWork);
    std::thread loopThread([&] { loop.run(); });
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    boost::asio::thread_pool pool(cores);
    BareChain barePool(pool, hookWork);

    const zorcore::RefPtr<RhythmHost> host(new RhythmHost(hookWork));
    host->updateStarts.reserve(2000);
    host->workerStarts.reserve(2000);
    boost::asio::post(loop, [&] { bareLoop.Start(); });
    boost::asio::post(pool, [&] { barePool.Start(); });
    host->StartUpdateTimers();
    zorcore::EventLoop::Current().RunFor(duration);
    host->StopUpdateTimers();
    bareLoop.Stop();
    barePool.Stop();
    // Let ticks in flight finish before reading their records.
    zorcore::EventLoop::Current().RunFor(std::chrono::milliseconds(50));
    guard.reset();
    loop.stop();
    loopThread.join();
    pool.stop();
    pool.join();
    Report(name, "update (loop)", host->updateStarts, bareLoop.starts);
    std::lock_guard lock(host->mutex);
    Report(name, "worker (pool)", host->workerStarts, barePool.starts);
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::chrono::milliseconds duration(seconds * 1000);
    std::printf("%d s per run, target period 10 ms; |period - 10 ms| per timer\n", seconds);
    Run("idle hook", std::chrono::microseconds(0), duration);
    Run("3 ms hook", std::chrono::microseconds(3000), duration);
    return 0;
}

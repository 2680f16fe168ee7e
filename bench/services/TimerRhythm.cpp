// Runs a host object's two update timers for a while and prints how evenly they tick: the
// number of ticks, how far the mean period is off 10 ms (rate, in %; positive when the timer
// falls behind), the distribution of |period - 10 ms| and of each tick's lateness (its start
// against the due time the timer's rule gives it), per timer, once with idle hooks
// and once with hooks that work for 3 ms. Beside them, in the same run and at the same time,
// bare Boost.Asio steady-timer chains with the same rule as the host's timer they face (one on
// an io_context of its own thread beside the update timer, one on an Asio thread pool beside
// the worker timer) give the floor the machine allows; the ratio host p99 / bare p99 is
// printed per timer, of the period's deviation and of the lateness.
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

// What a chain of ticks saw: when it was started, and when each hook began and ended. With the
// chain's rule the due time of every tick follows, and with it the tick's lateness.
enum class Rule { Delay, Due }; // the update timer's delay after the hook; the worker's due times

struct Record {
    Rule rule = Rule::Delay;
    Clock::time_point firstDue{};
    std::vector<Clock::time_point> starts, ends;

    void Reserve()
    {
        starts.reserve(2000);
        ends.reserve(2000);
    }
};

class RhythmHost : public csh::ControlSurfaceHostBase {
public:
    explicit RhythmHost(std::chrono::microseconds hookWork) : hookWork_(hookWork)
    {
        update.Reserve();
        worker.rule = Rule::Due;
        worker.Reserve();
    }

    using csh::ControlSurfaceHostBase::StartUpdateTimers;
    using csh::ControlSurfaceHostBase::StopUpdateTimers;

    void OnUpdateTimer() override
    {
        update.starts.push_back(Clock::now());
        Work(hookWork_);
        update.ends.push_back(Clock::now());
    }
    void OnControlSurfaceUpdateTimer() override
    {
        const auto start = Clock::now();
        Work(hookWork_);
        const auto end = Clock::now();
        std::lock_guard lock(mutex);
        worker.starts.push_back(start);
        worker.ends.push_back(end);
    }

    Record update;
    std::mutex mutex;
    Record worker;

private:
    std::chrono::microseconds hookWork_;
};

Clock::time_point NextDue(Rule rule, Clock::time_point due, Clock::time_point start, Clock::time_point end)
{
    if (rule == Rule::Due)
        return csh::ControlSurfaceHostBase::NextTimerDue(due, end, 10);
    return end + std::chrono::milliseconds(csh::ControlSurfaceHostBase::NextTimerDelay(ElapsedMs(start, end), 10));
}

// A steady-timer chain straight on Asio: the hook, then the next wait by the rule of the host
// timer it stands beside. Its handlers run one after another, so its record needs no lock.
class BareChain {
public:
    template <typename Context>
    BareChain(Context& context, Rule rule, std::chrono::microseconds hookWork) : timer_(context), hookWork_(hookWork)
    {
        record.rule = rule;
        record.Reserve();
    }
    void Start()
    {
        record.firstDue = Clock::now() + std::chrono::milliseconds(10);
        Arm(record.firstDue);
    }
    void Stop() { stopping_ = true; }

    Record record;

private:
    void Arm(Clock::time_point due)
    {
        timer_.expires_at(due);
        timer_.async_wait([this, due](const boost::system::error_code& error) {
            if (error || stopping_)
                return;
            const auto start = Clock::now();
            Work(hookWork_);
            const auto end = Clock::now();
            record.starts.push_back(start);
            record.ends.push_back(end);
            Arm(NextDue(record.rule, due, start, end));
        });
    }

    boost::asio::steady_timer timer_;
    std::chrono::microseconds hookWork_;
    std::atomic<bool> stopping_{false};
};

struct Stats {
    std::size_t ticks = 0;
    double slowPercent = 0; // mean period against 10 ms; positive when the timer falls behind
    double periodP50 = 0, periodP99 = 0, periodMax = 0; // |period - 10 ms|
    double lateP50 = 0, lateP99 = 0;                    // start - due
};

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double>& values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

Stats Measure(const Record& record)
{
    const auto& starts = record.starts;
    Stats stats;
    stats.ticks = starts.size();
    std::vector<double> deviations, lateness;
    Clock::time_point due = record.firstDue;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        lateness.push_back(Ms(starts[i] - due));
        due = NextDue(record.rule, due, starts[i], record.ends[i]);
        if (i > 0)
            deviations.push_back(std::fabs(Ms(starts[i] - starts[i - 1]) - 10.0));
    }
    if (starts.size() > 1)
        stats.slowPercent = (Ms(starts.back() - starts.front()) / static_cast<double>(starts.size() - 1) - 10.0) * 10.0;
    stats.periodP50 = Percentile(deviations, 0.50);
    stats.periodP99 = Percentile(deviations, 0.99);
    stats.periodMax = deviations.empty() ? 0.0 : deviations.back();
    stats.lateP50 = Percentile(lateness, 0.50);
    stats.lateP99 = Percentile(lateness, 0.99);
    return stats;
}

void Report(const char* run, const char* timer, const Record& hostRecord, const Record& bareRecord)
{
    const Stats host = Measure(hostRecord);
    const Stats bare = Measure(bareRecord);
    auto line = [](const char* who, const Stats& s) {
        std::printf(" | %s %4zu ticks rate %+5.2f %% period p50 %5.3f p99 %5.3f max %6.3f"
                    " late p50 %5.3f p99 %5.3f",
                    who, s.ticks, s.slowPercent, s.periodP50, s.periodP99, s.periodMax, s.lateP50, s.lateP99);
    };
    std::printf("%-9s %-13s", run, timer);
    line("host", host);
    line("bare", bare);
    std::printf(" | p99 ratio period %.2f late %.2f\n", bare.periodP99 > 0 ? host.periodP99 / bare.periodP99 : 0.0,
                bare.lateP99 > 0 ? host.lateP99 / bare.lateP99 : 0.0);
}

void Run(const char* name, std::chrono::microseconds hookWork, std::chrono::milliseconds duration)
{
    // The bare chains: a loop thread of their own and an Asio pool as large as the host's.
    boost::asio::io_context loop;
    auto guard = boost::asio::make_work_guard(loop);
    BareChain bareLoop(loop, Rule::Delay, hookWork);
    std::thread loopThread([&] { loop.run(); });
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    boost::asio::thread_pool pool(cores);
    BareChain barePool(pool, Rule::Due, hookWork);

    const zorcore::RefPtr<RhythmHost> host(new RhythmHost(hookWork));
    boost::asio::post(loop, [&] { bareLoop.Start(); });
    boost::asio::post(pool, [&] { barePool.Start(); });
    // The host's first ticks are due one interval after the start (to within the call).
    host->update.firstDue = host->worker.firstDue = Clock::now() + std::chrono::milliseconds(10);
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
    Report(name, "update (loop)", host->update, bareLoop.record);
    std::lock_guard lock(host->mutex);
    Report(name, "worker (pool)", host->worker, barePool.record);
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::chrono::milliseconds duration(seconds * 1000);
    std::printf("%d s per run, target period 10 ms; per timer: rate off 10 ms, |period - 10 ms| and lateness (start - "
                "due) in ms\n",
                seconds);
    Run("idle hook", std::chrono::microseconds(0), duration);
    Run("3 ms hook", std::chrono::microseconds(3000), duration);
    return 0;
}

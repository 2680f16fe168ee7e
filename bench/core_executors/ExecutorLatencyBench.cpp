// Delayed-post accuracy: one 10 ms post at a time, waiting for it before the next, on the
// event loop and on a strand of the CPU executor. Lateness is the time the piece started
// minus its due time (post time + delay); counters give p50, p99 and max in microseconds. A
// bare Asio timer gives the machine's own wake-up latency for comparison.
//
// Wake-ups of a self-re-arming chain (the host's worker tick): context switches of all the
// process's threads per tick, for a strand of the CPU executor and for a bare Asio timer on
// an Asio thread pool.
#include <utility> // before Asio: see DESIGN.md

#include <zorcore/Executor.h>

#include <benchmark/benchmark.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kDelayMs = 10;

void Report(benchmark::State& state, std::vector<double>& latenessUs)
{
    if (latenessUs.empty())
        return;
    std::sort(latenessUs.begin(), latenessUs.end());
    auto at = [&](double q) { return latenessUs[static_cast<std::size_t>(q * static_cast<double>(latenessUs.size() - 1))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = latenessUs.back();
    state.counters["min_us"] = latenessUs.front();
}

double LatenessUs(Clock::time_point posted, Clock::time_point started)
{
    const auto due = posted + std::chrono::milliseconds(kDelayMs);
    return std::chrono::duration<double, std::micro>(started - due).count();
}

void BM_EventLoopDelayedPostLateness(benchmark::State& state)
{
    auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    zorcore::EventLoop& loop = zorcore::EventLoop::Current();
    std::vector<double> lateness;
    lateness.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        bool ran = false;
        Clock::time_point started;
        const auto posted = Clock::now();
        executor->PostDelayed(
            [&] {
                started = Clock::now();
                ran = true;
            },
            kDelayMs);
        while (!ran)
            loop.RunOneFor(std::chrono::milliseconds(100));
        lateness.push_back(LatenessUs(posted, started));
    }
    Report(state, lateness);
}

void BM_StrandDelayedPostLateness(benchmark::State& state)
{
    auto strand = zorcore::CreateSubExecutor(zorcore::CreateCPUBoundExecutor(), 1);
    std::vector<double> lateness;
    lateness.reserve(static_cast<std::size_t>(state.max_iterations));
    std::mutex mutex;
    std::condition_variable wake;
    for (auto _ : state) {
        bool ran = false;
        Clock::time_point started;
        const auto posted = Clock::now();
        strand->PostDelayed(
            [&] {
                const auto now = Clock::now();
                std::lock_guard lock(mutex);
                started = now;
                ran = true;
                wake.notify_one();
            },
            kDelayMs);
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return ran; });
        lateness.push_back(LatenessUs(posted, started));
    }
    Report(state, lateness);
}

// Reference: a bare Asio timer on a bare io_context, i.e. what the machine itself delivers.
void BM_BareAsioTimerLateness(benchmark::State& state)
{
    boost::asio::io_context context;
    std::vector<double> lateness;
    lateness.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto posted = Clock::now();
        boost::asio::steady_timer timer(context, posted + std::chrono::milliseconds(kDelayMs));
        Clock::time_point started;
        timer.async_wait([&](const boost::system::error_code&) { started = Clock::now(); });
        context.restart();
        context.run();
        lateness.push_back(LatenessUs(posted, started));
    }
    Report(state, lateness);
}

// Voluntary and involuntary context switches of every thread of this process so far.
long ContextSwitches()
{
    long total = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
            std::string line;
            while (std::getline(status, line))
                if (line.find("ctxt_switches:") != std::string::npos)
                    total += std::stol(line.substr(line.find(':') + 1));
        }
        closedir(dir);
    }
    return total;
}

constexpr int kChainTicks = 300;
constexpr std::uint32_t kChainDelayMs = 2;

// Runs a chain of kChainTicks ticks started by start(done) and reports switches per tick;
// the waiting thread's own sleep counts as one.
void ChainWakeUps(benchmark::State& state, const std::function<void(std::function<void()>)>& start)
{
    double perTick = 0;
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable wake;
        bool finished = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // let the pool settle
        const long before = ContextSwitches();
        start([&] {
            std::lock_guard lock(mutex);
            finished = true;
            wake.notify_one();
        });
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return finished; });
        perTick = static_cast<double>(ContextSwitches() - before) / kChainTicks;
    }
    state.counters["switches_per_tick"] = perTick;
}

void BM_StrandChainWakeUps(benchmark::State& state)
{
    auto strand = zorcore::CreateSubExecutor(zorcore::CreateCPUBoundExecutor(), 1);
    int ticks = 0;
    std::function<void()> done;
    std::function<void()> tick = [&] {
        if (++ticks == kChainTicks)
            done();
        else
            strand->PostDelayed(tick, kChainDelayMs);
    };
    ChainWakeUps(state, [&](std::function<void()> finished) {
        ticks = 0;
        done = std::move(finished);
        strand->PostDelayed(tick, kChainDelayMs);
    });
}

void BM_BareAsioPoolChainWakeUps(benchmark::State& state)
{
    boost::asio::thread_pool pool(std::max(2u, std::thread::hardware_concurrency()));
    boost::asio::steady_timer timer(pool);
    int ticks = 0;
    std::function<void()> done;
    std::function<void()> arm = [&] {
        timer.expires_after(std::chrono::milliseconds(kChainDelayMs));
        timer.async_wait([&](const boost::system::error_code&) {
            if (++ticks == kChainTicks)
                done();
            else
                arm();
        });
    };
    ChainWakeUps(state, [&](std::function<void()> finished) {
        ticks = 0;
        done = std::move(finished);
        boost::asio::post(pool, arm);
    });
    pool.join();
}

// Cost of a strand of the CPU executor (the host makes one per host object).
void BM_CreateCpuExecutorAndStrand(benchmark::State& state)
{
    for (auto _ : state) {
        auto strand = zorcore::CreateSubExecutor(zorcore::CreateCPUBoundExecutor(), 1);
        benchmark::DoNotOptimize(strand.get());
    }
}

} // namespace

BENCHMARK(BM_EventLoopDelayedPostLateness)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrandDelayedPostLateness)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareAsioTimerLateness)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrandChainWakeUps)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareAsioPoolChainWakeUps)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateCpuExecutorAndStrand);

#pragma once

#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace zorcore {

// The process-wide pool for CPU-bound work: one per process, hardware-concurrency threads,
// created on first use. At process exit it is stopped and joined; work still queued then is
// neither run nor destroyed (its owners may already be gone), so the pool object is kept.
//
// Timed wake-ups do not go through the pool's reactor: Asio's multi-threaded scheduler hands
// its reactor to a second thread whenever a timer fires, two wake-ups per expiry. Instead one
// pool thread at a time (the timer leader) waits for the earliest wake-up on a condition
// variable and runs it itself, and hands the wait to another thread only while other
// wake-ups are pending. An idle chain of ticks thus wakes one thread per tick.
class CpuPool {
public:
    using Clock = std::chrono::steady_clock;
    using Fn = std::function<void()>;
    // Orders wake-ups by due time, then by the order they were scheduled.
    using TimerKey = std::pair<Clock::time_point, std::uint64_t>;

    static CpuPool& Get();

    // Runs fn soon on a pool thread.
    void Post(Fn fn);
    // Runs fn on a pool thread once due has passed. callerLeadsNext: the caller is a pool
    // thread that returns to the pool right after this call (from a piece's epilogue) and
    // takes over the wait itself, so no other thread is woken for it.
    TimerKey Schedule(Clock::time_point due, Fn fn, bool callerLeadsNext = false);
    // Forgets a wake-up that has not started; returns its function (empty if it had run or
    // was cancelled already), for the caller to release outside its locks.
    Fn Cancel(const TimerKey& key);

    boost::asio::thread_pool& Pool() noexcept { return pool_; }
    bool RunningInThisThread() noexcept { return pool_.get_executor().running_in_this_thread(); }
    bool ShutDown() const noexcept { return shutDown_.load(std::memory_order_acquire); }

    CpuPool(const CpuPool&) = delete;
    CpuPool& operator=(const CpuPool&) = delete;

private:
    CpuPool();
    static void ShutDownAtExit() noexcept;

    // Runs a handler and then, if the handler scheduled a wake-up it promised to wait for,
    // leads the timers.
    void RunHandler(Fn& fn);
    void LeadIfNeeded();
    // The leader's loop; entered with leading_ claimed by the caller.
    void Lead();
    void PostLeader();

    boost::asio::thread_pool pool_;
    std::atomic<bool> shutDown_{false};

    std::mutex timerMutex_;
    std::condition_variable leaderCv_;
    std::map<TimerKey, Fn> timers_;
    std::uint64_t lastTimer_ = 0;
    bool leading_ = false;        // a thread leads or has been asked to
    bool leaderWaiting_ = false;  // the leader sleeps until leaderDeadline_
    Clock::time_point leaderDeadline_{};
};

} // namespace zorcore

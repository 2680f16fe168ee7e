#pragma once

#include "CpuPool.h"
#include "TimedQueue.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace zorcore {

// The work of one executor over the process-wide pool, with its own stop state. With a
// concurrency limit of 1 it is a strand: at most one piece at a time, in due order. Pending
// wake-ups hold the queue, so work posted through an executor that is then dropped still
// runs.
class PoolQueue : public std::enable_shared_from_this<PoolQueue> {
public:
    using Work = TimedQueue::Work;

    // maxConcurrency 0: no limit beyond the pool's threads.
    explicit PoolQueue(int maxConcurrency);

    bool Post(Work&& work, std::uint32_t delayMs);
    bool PostAt(Work&& work, TimedQueue::Clock::time_point due);
    void Close();
    // Releases the discarded work on the calling thread.
    void DiscardQueued();

private:
    bool AcceptsLocked(const Work& work) const;
    // Gives the piece just queued, due then, its wake-up.
    void WakeUpLocked(TimedQueue::Clock::time_point due, bool immediate);
    void Wake(std::uint64_t timerId);
    // Schedules the wake-up of a piece due then; returns its id for the entry.
    std::uint64_t ArmLocked(TimedQueue::Clock::time_point due, bool callerLeadsNext);

    CpuPool& pool_;
    const int maxConcurrency_;
    std::mutex mutex_;
    bool closed_ = false;
    int running_ = 0;
    TimedQueue queue_;
    std::unordered_map<std::uint64_t, CpuPool::TimerKey> wakeUps_; // pending timed wake-ups
    std::uint64_t lastWakeUp_ = 0;
};

} // namespace zorcore

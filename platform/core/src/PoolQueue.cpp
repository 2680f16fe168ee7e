#include "PoolQueue.h"

#include <vector>

namespace zorcore {

namespace {

// The queue whose piece runs on this thread, if any.
thread_local const PoolQueue* t_running = nullptr;

} // namespace

PoolQueue::PoolQueue(int maxConcurrency)
    : pool_(CpuPool::Get())
    , maxConcurrency_(maxConcurrency)
{
}

bool PoolQueue::AcceptsLocked(const Work& work) const
{
    return !closed_ && work && !pool_.ShutDown();
}

bool PoolQueue::Post(Work&& work, std::uint32_t delayMs)
{
    std::lock_guard lock(mutex_);
    if (!AcceptsLocked(work))
        return false;
    WakeUpLocked(queue_.Add(0, std::move(work), delayMs), delayMs == 0);
    return true;
}

bool PoolQueue::PostAt(Work&& work, TimedQueue::Clock::time_point due)
{
    std::lock_guard lock(mutex_);
    if (!AcceptsLocked(work))
        return false;
    const bool past = !(due > TimedQueue::Clock::now());
    WakeUpLocked(queue_.AddAt(0, std::move(work), due), past);
    return true;
}

void PoolQueue::WakeUpLocked(TimedQueue::Clock::time_point due, bool immediate)
{
    if (maxConcurrency_ == 1 && t_running == this) {
        // Posted by this strand's own running piece: it cannot start before that piece
        // ends, so its wake-up is armed then, by the thread that is about to go idle (a tick
        // re-arming itself then costs one wake-up, not two).
        queue_.SetLastTimer(TimedQueue::kUnarmed);
    } else if (immediate) {
        pool_.Post([self = shared_from_this()] { self->Wake(0); });
    } else {
        queue_.SetLastTimer(ArmLocked(due, false));
    }
}

std::uint64_t PoolQueue::ArmLocked(TimedQueue::Clock::time_point due, bool callerLeadsNext)
{
    const std::uint64_t id = ++lastWakeUp_;
    wakeUps_.emplace(id, pool_.Schedule(due, [self = shared_from_this(), id] { self->Wake(id); }, callerLeadsNext));
    return id;
}

void PoolQueue::Close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
}

void PoolQueue::DiscardQueued()
{
    std::vector<TimedQueue::Entry> taken;
    std::vector<CpuPool::Fn> cancelled;
    {
        std::lock_guard lock(mutex_);
        taken = queue_.TakeAll();
        for (const TimedQueue::Entry& entry : taken) {
            if (entry.timerId == 0 || entry.timerId == TimedQueue::kUnarmed)
                continue;
            if (const auto it = wakeUps_.find(entry.timerId); it != wakeUps_.end()) {
                cancelled.push_back(pool_.Cancel(it->second));
                wakeUps_.erase(it);
            }
        }
        closed_ = false;
    }
    // Released here, outside the lock: the caller decides where its work's last references
    // go (the host's timers stop on their owning thread and want them released there).
    taken.clear();
    cancelled.clear();
}

void PoolQueue::Wake(std::uint64_t timerId)
{
    std::unique_lock lock(mutex_);
    if (timerId != 0)
        wakeUps_.erase(timerId);
    // A limited queue keeps running due pieces while it holds its slot: a wake-up that found
    // every slot busy left its piece to the one already running.
    for (;;) {
        if (maxConcurrency_ > 0 && running_ >= maxConcurrency_)
            return;
        Work work = queue_.TakeDue(TimedQueue::Clock::now());
        if (!work)
            break;
        ++running_;
        lock.unlock();
        const PoolQueue* const outer = t_running;
        t_running = this;
        try {
            work();
        } catch (...) {
            // A throwing piece must not end the pool thread (and the process with it).
        }
        work = nullptr;
        t_running = outer;
        lock.lock();
        --running_;
        if (maxConcurrency_ <= 0)
            return;
    }
    // Pieces the strand posted to itself get their wake-ups now; this thread returns to the
    // pool at once and waits for them itself.
    if (maxConcurrency_ == 1)
        queue_.ArmUnarmed([this](TimedQueue::Clock::time_point due) { return ArmLocked(due, true); });
}

} // namespace zorcore

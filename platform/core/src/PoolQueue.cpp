#include "PoolQueue.h"

#include <boost/asio/post.hpp>

#include <vector>

namespace zorcore {

PoolQueue::PoolQueue(int maxConcurrency)
    : pool_(CpuPool::Get())
    , maxConcurrency_(maxConcurrency)
{
}

bool PoolQueue::Post(Work&& work, std::uint32_t delayMs)
{
    std::lock_guard lock(mutex_);
    if (closed_ || !work || pool_.ShutDown())
        return false;
    const auto due = queue_.Add(0, std::move(work), delayMs);
    auto self = shared_from_this();
    if (delayMs == 0) {
        boost::asio::post(pool_.Pool(), [self] { self->Wake(0); });
    } else {
        queue_.StartTimer(pool_.Pool(), due, [&self](std::uint64_t id) {
            return [self, id](const boost::system::error_code&) { self->Wake(id); };
        });
    }
    return true;
}

void PoolQueue::Close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
}

void PoolQueue::DiscardQueued()
{
    std::vector<TimedQueue::Entry> taken;
    {
        std::lock_guard lock(mutex_);
        taken = queue_.TakeAll();
        closed_ = false;
    }
    if (taken.empty())
        return;
    // Released without running, on the pool's threads like the work itself.
    if (!pool_.RunningInThisThread() && !pool_.ShutDown())
        boost::asio::post(pool_.Pool(), [doomed = std::move(taken)]() mutable { doomed.clear(); });
}

void PoolQueue::Wake(std::uint64_t timerId)
{
    std::unique_lock lock(mutex_);
    if (timerId != 0)
        queue_.DropTimer(timerId);
    // A limited queue keeps running due pieces while it holds its slot: a wake-up that found
    // every slot busy left its piece to the one already running.
    for (;;) {
        if (maxConcurrency_ > 0 && running_ >= maxConcurrency_)
            return;
        Work work = queue_.TakeDue(TimedQueue::Clock::now());
        if (!work)
            return;
        ++running_;
        lock.unlock();
        try {
            work();
        } catch (...) {
            // A throwing piece must not end the pool thread (and the process with it).
        }
        work = nullptr;
        lock.lock();
        --running_;
        if (maxConcurrency_ <= 0)
            return;
    }
}

} // namespace zorcore

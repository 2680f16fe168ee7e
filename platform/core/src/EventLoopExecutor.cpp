#include "EventLoopExecutor.h"

#include <atomic>

namespace zorcore {

namespace {

std::uint64_t NextAdaptorId() noexcept
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

EventLoopExecutor::EventLoopExecutor(std::shared_ptr<LoopQueue> loop)
    : loop_(std::move(loop))
    , id_(NextAdaptorId())
{
}

bool EventLoopExecutor::PostDelayed(std::function<void()> work, std::uint32_t delayMs)
{
    bool accepted = false;
    {
        std::lock_guard lock(mutex_);
        if (!closed_ && work)
            accepted = loop_->Add(id_, work, delayMs);
    }
    // A refused piece is released here, outside the lock, without running.
    return accepted;
}

void EventLoopExecutor::Close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
}

void EventLoopExecutor::DiscardQueued()
{
    // Releasing the pieces may destroy the last owner of this adaptor: keep the loop alive
    // locally and touch no member afterwards.
    std::shared_ptr<LoopQueue> loop = loop_;
    std::vector<TimedQueue::Entry> taken;
    {
        std::lock_guard lock(mutex_);
        taken = loop->TakeOwned(id_);
        closed_ = false;
    }
    loop->Release(std::move(taken));
}

} // namespace zorcore

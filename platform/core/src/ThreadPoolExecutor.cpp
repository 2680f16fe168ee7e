#include "ThreadPoolExecutor.h"

namespace zorcore {

ThreadPoolExecutor::ThreadPoolExecutor()
    : queue_(std::make_shared<PoolQueue>(0))
{
}

bool ThreadPoolExecutor::PostDelayed(std::function<void()> work, std::uint32_t delayMs)
{
    return queue_->Post(std::move(work), delayMs);
}

bool ThreadPoolExecutor::PostAt(std::function<void()> work, std::chrono::steady_clock::time_point due)
{
    return queue_->PostAt(std::move(work), due);
}

void ThreadPoolExecutor::Close()
{
    queue_->Close();
}

void ThreadPoolExecutor::DiscardQueued()
{
    // The queue outlives this call even if releasing its work drops the last owner of this.
    std::shared_ptr<PoolQueue> queue = queue_;
    queue->DiscardQueued();
}

} // namespace zorcore

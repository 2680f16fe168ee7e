#include "PoolExecutor.h"

namespace zorcore {

PoolExecutor::PoolExecutor(int maxConcurrency)
    : queue_(std::make_shared<PoolQueue>(maxConcurrency))
{
}

bool PoolExecutor::PostDelayed(std::function<void()> work, std::uint32_t delayMs)
{
    return queue_->Post(std::move(work), delayMs);
}

bool PoolExecutor::PostAt(std::function<void()> work, std::chrono::steady_clock::time_point due)
{
    return queue_->PostAt(std::move(work), due);
}

void PoolExecutor::Close()
{
    queue_->Close();
}

void PoolExecutor::DiscardQueued()
{
    // The queue outlives this call even if releasing its work drops the last owner of this.
    std::shared_ptr<PoolQueue> queue = queue_;
    queue->DiscardQueued();
}

} // namespace zorcore

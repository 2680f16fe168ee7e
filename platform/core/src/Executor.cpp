#include "EventLoopExecutor.h"
#include "EventLoopImpl.h"
#include "PoolExecutor.h"

#include <limits>

namespace zorcore {

Executor::~Executor() = default;

bool Executor::PostAt(std::function<void()> work, std::chrono::steady_clock::time_point due)
{
    const auto wait = due - std::chrono::steady_clock::now();
    std::uint32_t delayMs = 0;
    if (wait > std::chrono::steady_clock::duration::zero()) {
        // Rounded up: never before due.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        constexpr auto kLongest = std::numeric_limits<std::uint32_t>::max();
        delayMs = ms >= static_cast<std::int64_t>(kLongest) ? kLongest : static_cast<std::uint32_t>(ms);
    }
    return PostDelayed(std::move(work), delayMs);
}

ExecutorPtr AdaptCurrentEventLoopAsExecutor(bool createLoop)
{
    EventLoop* loop = createLoop ? &EventLoop::Current() : EventLoop::Impl::CurrentIfAny();
    if (!loop)
        return nullptr;
    return std::make_shared<EventLoopExecutor>(loop->GetImpl().queue);
}

ExecutorPtr CreateCPUBoundExecutor()
{
    return std::make_shared<PoolExecutor>(0);
}

ExecutorPtr CreateSubExecutor(const ExecutorPtr& parent, int maxConcurrency)
{
    if (!parent || maxConcurrency < 1)
        return nullptr;
    // A loop runs one piece at a time already: a fresh adaptor with its own stop state.
    if (auto* loop = dynamic_cast<EventLoopExecutor*>(parent.get()))
        return std::make_shared<EventLoopExecutor>(loop->Loop());
    if (dynamic_cast<PoolExecutor*>(parent.get()))
        return std::make_shared<PoolExecutor>(maxConcurrency);
    return nullptr;
}

} // namespace zorcore

#include "EventLoopExecutor.h"
#include "EventLoopImpl.h"
#include "StrandExecutor.h"
#include "ThreadPoolExecutor.h"

namespace zorcore {

Executor::~Executor() = default;

ExecutorPtr AdaptCurrentEventLoopAsExecutor(bool createLoop)
{
    EventLoop* loop = createLoop ? &EventLoop::Current() : EventLoop::Impl::CurrentIfAny();
    if (!loop)
        return nullptr;
    return std::make_shared<EventLoopExecutor>(loop->GetImpl().queue);
}

ExecutorPtr CreateCPUBoundExecutor()
{
    return std::make_shared<ThreadPoolExecutor>();
}

ExecutorPtr CreateSubExecutor(const ExecutorPtr& parent, int maxConcurrency)
{
    if (!parent || maxConcurrency < 1)
        return nullptr;
    // A loop runs one piece at a time already: a fresh adaptor with its own stop state.
    if (auto* loop = dynamic_cast<EventLoopExecutor*>(parent.get()))
        return std::make_shared<EventLoopExecutor>(loop->Loop());
    if (dynamic_cast<ThreadPoolExecutor*>(parent.get()) || dynamic_cast<StrandExecutor*>(parent.get()))
        return std::make_shared<StrandExecutor>(maxConcurrency);
    return nullptr;
}

} // namespace zorcore

#include "EventLoopImpl.h"

namespace zorcore {

namespace {

// Destroyed when the thread ends; the loop stays reachable while it is being destroyed, so
// destructors of released work may still ask for it (and find it closed).
struct ThreadLoop {
    EventLoop* loop = nullptr;
    ~ThreadLoop()
    {
        delete loop;
        loop = nullptr;
    }
};

thread_local ThreadLoop t_loop;

} // namespace

EventLoop* EventLoop::Impl::CurrentIfAny() noexcept
{
    return t_loop.loop;
}

EventLoop& EventLoop::Current()
{
    if (!t_loop.loop)
        t_loop.loop = new EventLoop();
    return *t_loop.loop;
}

EventLoop::EventLoop()
    : impl_(std::make_unique<Impl>())
{
}

EventLoop::~EventLoop()
{
    impl_->queue->Shutdown();
}

std::size_t EventLoop::RunFor(std::chrono::milliseconds duration)
{
    return impl_->queue->RunFor(duration);
}

void EventLoop::RunUntilQuit()
{
    impl_->queue->RunUntilQuit();
}

std::size_t EventLoop::Poll()
{
    return impl_->queue->Poll();
}

std::size_t EventLoop::RunOneFor(std::chrono::milliseconds timeout)
{
    return impl_->queue->RunOneFor(timeout);
}

void EventLoop::Quit()
{
    impl_->queue->Quit();
}

int EventLoop::GetWakeDescriptor()
{
    return impl_->queue->GetWakeDescriptor();
}

std::optional<std::chrono::steady_clock::time_point> EventLoop::NextDeadline() const
{
    return impl_->queue->NextDeadline();
}

int EventLoop::NextTimeoutMs() const
{
    const auto deadline = impl_->queue->NextDeadline();
    if (!deadline)
        return -1;
    const auto left = *deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero())
        return 0;
    // Rounded up: a loop woken a little early would find nothing due and go round again.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms);
}

std::size_t EventLoop::Dispatch()
{
    return impl_->queue->Dispatch();
}

} // namespace zorcore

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

} // namespace zorcore

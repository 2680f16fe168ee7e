#include "LoopQueue.h"

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <ctime>

namespace zorcore {

namespace {

// An eventfd counts up by one; reading a non-blocking eventfd or timerfd empties it.
void Poke(int fd)
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

void Consume(int fd)
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd, &count, sizeof count);
}

void RunGuarded(TimedQueue::Work& work)
{
    // A throwing piece must not tear down the loop that runs every other piece.
    try {
        work();
    } catch (...) {
    }
}

} // namespace

struct LoopQueue::DescriptorState {
    DescriptorState(boost::asio::io_context& context, int fd, std::function<void()> f)
        : descriptor(context, fd), onReadable(std::move(f))
    {
    }
    boost::asio::posix::stream_descriptor descriptor;
    std::function<void()> onReadable;
    bool active = true;
};

LoopQueue::LoopQueue()
    : thread_(std::this_thread::get_id())
    , context_(std::make_unique<boost::asio::io_context>())
{
    keepAlive_.emplace(context_->get_executor());
}

LoopQueue::~LoopQueue()
{
    Shutdown();
}

bool LoopQueue::Add(std::uint64_t owner, Work& work, std::uint32_t delayMs)
{
    std::lock_guard lock(mutex_);
    if (ended_)
        return false;
    const auto due = queue_.Add(owner, std::move(work), delayMs);
    // The handlers hold a plain pointer: they run only inside this object's io_context.
    if (delayMs == 0) {
        boost::asio::post(*context_, [this] { Wake(0); });
        ++immediatePending_;
        SignalLocked();
    } else {
        const std::uint64_t id = ++lastTimerId_;
        auto timer = std::make_unique<boost::asio::steady_timer>(*context_, due);
        timer->async_wait([this, id](const boost::system::error_code&) { Wake(id); });
        timers_.emplace(id, std::move(timer));
        queue_.SetLastTimer(id);
        deadlines_.emplace(due, id);
        if (wakeTimer_ >= 0 && (!armed_ || due < *armed_))
            ArmLocked();
    }
    return true;
}

std::vector<TimedQueue::Entry> LoopQueue::TakeOwned(std::uint64_t owner)
{
    std::lock_guard lock(mutex_);
    std::vector<TimedQueue::Entry> taken = queue_.TakeOwned(owner);
    // Destroying a timer cancels its wait; the cancelled handler finds nothing of its own.
    for (const TimedQueue::Entry& entry : taken)
        if (entry.timerId != 0)
            if (auto it = timers_.find(entry.timerId); it != timers_.end()) {
                deadlines_.erase({it->second->expiry(), entry.timerId});
                timers_.erase(it);
            }
    return taken;
}

void LoopQueue::Release(std::vector<TimedQueue::Entry>&& entries)
{
    if (entries.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        if (!ended_ && !OnLoopThread()) {
            boost::asio::post(*context_, [doomed = std::move(entries)]() mutable { doomed.clear(); });
            SignalLocked();
            return;
        }
    }
    entries.clear();
}

void LoopQueue::Quit()
{
    std::lock_guard lock(mutex_);
    if (ended_)
        return;
    quitRequested_.store(true);
    boost::asio::post(*context_, [] {}); // wakes a loop blocked waiting
    SignalLocked();
}

void LoopQueue::Wake(std::uint64_t timerId)
{
    Work work;
    {
        std::lock_guard lock(mutex_);
        if (timerId == 0) {
            if (immediatePending_ > 0)
                --immediatePending_;
        } else if (auto it = timers_.find(timerId); it != timers_.end()) {
            deadlines_.erase({it->second->expiry(), timerId});
            timers_.erase(it);
        }
        work = queue_.TakeDue(TimedQueue::Clock::now());
    }
    if (!work)
        return;
    ++ran_;
    RunGuarded(work);
    work = nullptr; // what the piece held is released here, on the loop's thread
}

std::size_t LoopQueue::RunFor(std::chrono::milliseconds duration)
{
    if (!Runnable())
        return 0;
    const std::size_t before = ran_;
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (!quitRequested_.exchange(false)) {
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        context_->run_one_until(deadline);
    }
    return ran_ - before;
}

void LoopQueue::RunUntilQuit()
{
    if (!Runnable())
        return;
    while (!quitRequested_.exchange(false))
        context_->run_one();
}

std::size_t LoopQueue::Poll()
{
    if (!Runnable())
        return 0;
    // Only what is ready now: work posted meanwhile waits for the next call, so a piece that
    // keeps re-posting itself cannot trap a modal loop inside Poll.
    std::size_t budget;
    {
        std::lock_guard lock(mutex_);
        budget = queue_.CountDue(TimedQueue::Clock::now());
    }
    const std::size_t before = ran_;
    while (ran_ - before < budget || budget == 0) {
        const std::size_t step = ran_;
        if (context_->poll_one() == 0)
            break;
        if (budget == 0 && ran_ != step)
            break;
    }
    return ran_ - before;
}

std::size_t LoopQueue::RunOneFor(std::chrono::milliseconds timeout)
{
    if (!Runnable())
        return 0;
    const std::size_t before = ran_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (ran_ == before) {
        if (context_->run_one_until(deadline) == 0 && std::chrono::steady_clock::now() >= deadline)
            break;
    }
    return ran_ - before;
}

std::uint64_t LoopQueue::Watch(int fd, std::function<void()> onReadable)
{
    if (!Runnable() || fd < 0 || !onReadable)
        return 0;
    std::shared_ptr<DescriptorState> state;
    try {
        state = std::make_shared<DescriptorState>(*context_, fd, std::move(onReadable));
    } catch (const boost::system::system_error&) {
        return 0; // not a descriptor the reactor can watch
    }
    const std::uint64_t id = ++nextWatch_;
    watches_.emplace(id, state);
    if (watchedFds_[fd]++ == 0 && wakeEpoll_ >= 0)
        AddToWakeSet(fd);
    Arm(state);
    return id;
}

void LoopQueue::Arm(const std::shared_ptr<DescriptorState>& state)
{
    std::weak_ptr<DescriptorState> weak = state;
    state->descriptor.async_wait(boost::asio::posix::stream_descriptor::wait_read,
                                 [this, weak](const boost::system::error_code& error) {
                                     std::shared_ptr<DescriptorState> s = weak.lock();
                                     if (error || !s || !s->active)
                                         return;
                                     // Armed again before the call: a modal run started from it
                                     // must still hear the descriptor.
                                     Arm(s);
                                     ++ran_;
                                     try {
                                         s->onReadable();
                                     } catch (...) {
                                     }
                                 });
}

void LoopQueue::Unwatch(std::uint64_t id)
{
    if (!OnLoopThread())
        return;
    auto it = watches_.find(id);
    if (it == watches_.end())
        return;
    std::shared_ptr<DescriptorState> state = std::move(it->second);
    watches_.erase(it);
    state->active = false;
    const int fd = state->descriptor.native_handle();
    if (auto w = watchedFds_.find(fd); w != watchedFds_.end() && --w->second == 0) {
        watchedFds_.erase(w);
        if (wakeEpoll_ >= 0)
            ::epoll_ctl(wakeEpoll_, EPOLL_CTL_DEL, fd, nullptr);
    }
    boost::system::error_code ignored;
    state->descriptor.cancel(ignored);
    state->descriptor.release(); // the descriptor is the caller's to close
}

void LoopQueue::SignalLocked()
{
    if (wakeEvent_ < 0 || (dispatching_.load() > 0 && OnLoopThread()))
        return;
    Poke(wakeEvent_);
}

void LoopQueue::ArmLocked()
{
    if (wakeTimer_ < 0)
        return;
    armed_.reset();
    if (!deadlines_.empty())
        armed_ = deadlines_.begin()->first;
    itimerspec wake{};
    if (armed_) {
        // steady_clock is CLOCK_MONOTONIC; a zero time would disarm, so the earliest is 1 ns.
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(armed_->time_since_epoch()).count();
        wake.it_value.tv_sec = static_cast<std::time_t>(ns / 1000000000);
        wake.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
        if (wake.it_value.tv_sec <= 0 && wake.it_value.tv_nsec <= 0)
            wake.it_value.tv_nsec = 1;
    }
    ::timerfd_settime(wakeTimer_, TFD_TIMER_ABSTIME, &wake, nullptr);
}

void LoopQueue::AddToWakeSet(int fd)
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    ::epoll_ctl(wakeEpoll_, EPOLL_CTL_ADD, fd, &event);
}

int LoopQueue::GetWakeDescriptor()
{
    if (!Runnable())
        return -1;
    std::lock_guard lock(mutex_);
    if (wakeEpoll_ >= 0)
        return wakeEpoll_;
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    const int event = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (epoll < 0 || event < 0 || timer < 0) {
        for (const int fd : {epoll, event, timer})
            if (fd >= 0)
                ::close(fd);
        return -1;
    }
    wakeEpoll_ = epoll;
    wakeEvent_ = event;
    wakeTimer_ = timer;
    AddToWakeSet(event);
    AddToWakeSet(timer);
    for (const auto& [fd, count] : watchedFds_)
        AddToWakeSet(fd);
    // What is waiting already wakes the application's loop at once.
    if (immediatePending_ > 0 || quitRequested_.load())
        Poke(wakeEvent_);
    ArmLocked();
    return wakeEpoll_;
}

std::optional<TimedQueue::Clock::time_point> LoopQueue::NextDeadline()
{
    std::lock_guard lock(mutex_);
    if (ended_)
        return std::nullopt;
    if (immediatePending_ > 0)
        return TimedQueue::Clock::now();
    if (deadlines_.empty())
        return std::nullopt;
    return deadlines_.begin()->first;
}

std::size_t LoopQueue::Dispatch()
{
    if (!Runnable())
        return 0;
    {
        // Consumed first: whatever is posted from here on signals again.
        std::lock_guard lock(mutex_);
        if (wakeEvent_ >= 0)
            Consume(wakeEvent_);
        if (wakeTimer_ >= 0)
            Consume(wakeTimer_);
    }
    struct Depth {
        std::atomic<int>& depth;
        explicit Depth(std::atomic<int>& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    };
    const std::size_t before = ran_;
    bool drained = false;
    {
        Depth depth(dispatching_);
        // Bounded, so that work which keeps posting more gives the application's loop its turn;
        // what is left signals the descriptor again below.
        std::size_t budget;
        {
            std::lock_guard lock(mutex_);
            budget = queue_.CountDue(TimedQueue::Clock::now()) + watches_.size() + 64;
        }
        for (std::size_t handlers = 0; handlers < budget && context_; ++handlers)
            if (context_->poll_one() == 0) {
                drained = true;
                break;
            }
    }
    std::lock_guard lock(mutex_);
    if (ended_ || wakeEvent_ < 0)
        return ran_ - before;
    if (!drained || immediatePending_ > 0)
        Poke(wakeEvent_);
    ArmLocked();
    return ran_ - before;
}

void LoopQueue::Shutdown()
{
    for (auto& [id, state] : watches_) {
        state->active = false;
        boost::system::error_code ignored;
        state->descriptor.cancel(ignored);
        state->descriptor.release();
    }
    watches_.clear();

    std::vector<TimedQueue::Entry> doomed;
    std::unique_ptr<boost::asio::io_context> context;
    {
        std::lock_guard lock(mutex_);
        if (ended_)
            return;
        ended_ = true;
        doomed = queue_.TakeAll();
        // Timers go before their io_context.
        timers_.clear();
        deadlines_.clear();
        immediatePending_ = 0;
        for (int* fd : {&wakeEpoll_, &wakeEvent_, &wakeTimer_})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        keepAlive_.reset();
        context = std::move(context_);
    }
    // Outside the lock: releasing may run destructors that post here (refused now).
    doomed.clear();
    context.reset();
}

} // namespace zorcore

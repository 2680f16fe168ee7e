#pragma once

#include "TimedQueue.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <thread>
#include <vector>

namespace zorcore {

// The state of one thread's event loop: its io_context and the work posted to it through
// every adaptor. Shared by the thread's EventLoop and the adaptors, so an adaptor may
// outlive the thread; once the thread has ended (Shutdown) posts are refused and the
// io_context is gone, never touched again.
class LoopQueue {
public:
    using Work = TimedQueue::Work;

    LoopQueue();
    ~LoopQueue();
    LoopQueue(const LoopQueue&) = delete;
    LoopQueue& operator=(const LoopQueue&) = delete;

    // Any thread. False when the loop's thread has ended; work is then left to the caller.
    bool Add(std::uint64_t owner, Work& work, std::uint32_t delayMs);
    // Any thread: removes owner's pieces that have not started.
    std::vector<TimedQueue::Entry> TakeOwned(std::uint64_t owner);
    // Any thread: releases taken pieces on the loop's thread (here if already on it or if
    // the loop has ended).
    void Release(std::vector<TimedQueue::Entry>&& entries);
    void Quit();

    // The loop's own thread only; elsewhere they run nothing and return 0.
    std::size_t RunFor(std::chrono::milliseconds duration);
    void RunUntilQuit();
    std::size_t Poll();
    std::size_t RunOneFor(std::chrono::milliseconds timeout);

    // The loop's own thread only: calls onReadable (counted as a piece of work) each time fd
    // is readable, until Unwatch. Returns the watch's identifier, 0 when the loop cannot run.
    std::uint64_t Watch(int fd, std::function<void()> onReadable);
    void Unwatch(std::uint64_t id);

    // Loop thread only: the descriptor that turns readable whenever something is ready here
    // (made on first use); -1 when the loop cannot run.
    int GetWakeDescriptor();
    // Any thread: when the next piece falls due (now for immediate posts); empty when none waits.
    std::optional<TimedQueue::Clock::time_point> NextDeadline();
    // Loop thread only: runs what is ready without waiting, then leaves the wake descriptor
    // readable again if anything is still ready.
    std::size_t Dispatch();

    // At the end of the loop's thread: releases every queued piece and the io_context.
    void Shutdown();

    bool OnLoopThread() const noexcept { return std::this_thread::get_id() == thread_; }

private:
    struct DescriptorState;
    void Wake(std::uint64_t timerId);
    void Arm(const std::shared_ptr<DescriptorState>& state);
    bool Runnable() const noexcept { return OnLoopThread() && context_ != nullptr; }
    // Under mutex_: wakes the application's loop, unless the work will be seen anyway (posted
    // from inside a Dispatch, which runs until nothing is ready).
    void SignalLocked();
    // Under mutex_: the wake descriptor's timer goes off at the next deadline.
    void ArmLocked();
    void AddToWakeSet(int fd);

    const std::thread::id thread_;
    std::mutex mutex_;
    bool ended_ = false;
    std::unique_ptr<boost::asio::io_context> context_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> keepAlive_;
    TimedQueue queue_;
    // The wake-up timers of queued pieces, by id; touched only under mutex_.
    std::unordered_map<std::uint64_t, std::unique_ptr<boost::asio::steady_timer>> timers_;
    std::uint64_t lastTimerId_ = 0;
    std::atomic<bool> quitRequested_{false};
    std::size_t ran_ = 0; // loop thread only
    // Loop thread only; the only strong references, so a watch's handler never outlives it.
    std::map<std::uint64_t, std::shared_ptr<DescriptorState>> watches_;
    std::uint64_t nextWatch_ = 0;

    // For an application's own loop: an epoll set over an eventfd (immediate posts), a timerfd
    // (the next deadline) and the watched descriptors. Made on first use; under mutex_.
    int wakeEpoll_ = -1;
    int wakeEvent_ = -1;
    int wakeTimer_ = -1;
    std::optional<TimedQueue::Clock::time_point> armed_;
    // Pending wake-ups, under mutex_: immediate posts not yet run, and timers by due time.
    std::size_t immediatePending_ = 0;
    std::set<std::pair<TimedQueue::Clock::time_point, std::uint64_t>> deadlines_;
    std::atomic<int> dispatching_{0}; // Dispatch calls running on the loop's thread
    std::map<int, int> watchedFds_;   // loop thread only: watches per descriptor
};

} // namespace zorcore

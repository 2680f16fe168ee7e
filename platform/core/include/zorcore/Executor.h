#pragma once

#include <zorcore/Export.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zorcore {

// Runs posted function objects, once each, after a delay. Implemented on Boost.Asio.
// Every operation may be called from any thread.
class ZORCORE_API Executor {
public:
    virtual ~Executor();

    // Runs work once, no earlier than delayMs from now, on this executor's thread(s).
    // Returns false (and releases work without running it) when the executor is closed.
    virtual bool PostDelayed(std::function<void()> work, std::uint32_t delayMs) = 0;
    bool Post(std::function<void()> work) { return PostDelayed(std::move(work), 0); }
    // Runs work once, no earlier than due (the steady clock; HighPrecisionTime reads the same
    // clock), for a chain of ticks that keeps its own rhythm: a piece that started late does
    // not push its successor's due time back. A due time already past runs as soon as
    // possible, after work posted before it. The pool's executors keep due to the nanosecond;
    // others may round the wait up to whole milliseconds.
    virtual bool PostAt(std::function<void()> work, std::chrono::steady_clock::time_point due);

    // First stop operation: closes the executor to new work; later posts are refused.
    virtual void Close() = 0;

    // Second stop operation: discards every piece of work posted through this executor that
    // has not started yet and reopens the executor, so that later posts are accepted again.
    // Work already running finishes. Discarded work is released without running: on the
    // loop's thread for an event-loop adaptor, on the calling thread for the pool's executors.
    virtual void DiscardQueued() = 0;
};

using ExecutorPtr = std::shared_ptr<Executor>;

// An executor over the calling thread's event loop: work runs on this thread while it runs
// its loop (EventLoop::Run*, or a modal dialog pumping it). With createLoop true the thread
// gets an event loop if it has none yet. Each call returns a new adaptor; discarding through
// one adaptor leaves work posted through others alone.
ZORCORE_API ExecutorPtr AdaptCurrentEventLoopAsExecutor(bool createLoop);

// The process-wide pool for CPU-bound work (one pool per process, sized to the machine).
// Each call returns an executor over that same pool.
ZORCORE_API ExecutorPtr CreateCPUBoundExecutor();

// Work posted to the sub-executor runs on the parent's threads, at most maxConcurrency
// pieces at once; with 1 it is a strand: never two at once, in posting order for equal due
// times.
ZORCORE_API ExecutorPtr CreateSubExecutor(const ExecutorPtr& parent, int maxConcurrency);

// The calling thread's event loop (one per thread, created on first use).
class ZORCORE_API EventLoop {
public:
    static EventLoop& Current();

    // Runs ready and due work until the time is up (or Quit). Returns the pieces run.
    std::size_t RunFor(std::chrono::milliseconds duration);
    // Runs until Quit is called (from this thread or another).
    void RunUntilQuit();
    // Runs whatever is ready now without waiting. Modal loops call this to pump.
    std::size_t Poll();
    // Runs at most one piece of work, waiting up to the timeout for one.
    std::size_t RunOneFor(std::chrono::milliseconds timeout);
    // Any thread: ends the running RunUntilQuit or RunFor, or the next one if none runs.
    // Poll and RunOneFor neither stop for it nor consume it, so a modal loop pumping inside
    // a run leaves the Quit to that run.
    void Quit();

    // For an application whose own loop runs this thread (Qt's, GTK's, a poll() loop): the
    // library's work then runs from that loop and nothing polls. The wake descriptor turns
    // readable whenever something is ready here (work posted, a delayed post due, a watched
    // descriptor readable); watch it for reading and call Dispatch each time it is. It belongs
    // to the loop and stays valid while the thread's loop lives; -1 when the loop cannot run.
    // Loop thread only. Run*, Poll and modal runs keep working beside it.
    int GetWakeDescriptor();
    // When the next piece of work falls due: now while posted work waits, empty when nothing
    // does. The descriptor wakes at that time as well, so a loop may leave it aside; a
    // poll()-style loop may use NextTimeoutMs as its timeout (-1 none, rounded up). Any thread.
    std::optional<std::chrono::steady_clock::time_point> NextDeadline() const;
    int NextTimeoutMs() const;
    // Runs what is ready now, without waiting, and returns the pieces run. Work that keeps
    // posting more is cut short after a while: the descriptor is then readable again, so the
    // application's other events get their turn. Loop thread only.
    std::size_t Dispatch();

    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;
    ~EventLoop();

    struct Impl;
    Impl& GetImpl() noexcept { return *impl_; }

private:
    EventLoop();
    std::unique_ptr<Impl> impl_;
};

} // namespace zorcore

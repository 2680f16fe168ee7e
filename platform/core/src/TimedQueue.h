#pragma once

#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorcore {

// Posted work in due order, plus the timers that wake the executor for it. Not locked: the
// owning queue serialises every call (timers included, so no timer object is ever touched
// by two threads at once).
//
// Each piece of work gets exactly one wake-up (a timer, or an immediate post for no delay).
// A wake-up runs the earliest piece that is due, not necessarily its own, so pieces run in
// due order even when a pool delivers two wake-ups out of order; every live piece still has
// a wake-up pending at or after its due time, so none is left behind.
class TimedQueue {
public:
    using Clock = std::chrono::steady_clock;
    using Work = std::function<void()>;

    struct Entry {
        std::uint64_t owner = 0;
        Work work;
        std::uint64_t timerId = 0; // 0: woken by an immediate post
    };

    // Queues work for owner, due delayMs from now. Equal delays keep posting order: the
    // stamp of "now" strictly increases from one post to the next.
    Clock::time_point Add(std::uint64_t owner, Work&& work, std::uint32_t delayMs);

    // Starts the wake-up timer of the piece just added (due at the given time).
    template <typename ExecutionContext, typename Handler>
    void StartTimer(ExecutionContext& context, Clock::time_point due, Handler&& makeHandler)
    {
        const std::uint64_t id = ++lastTimerId_;
        auto timer = std::make_unique<boost::asio::steady_timer>(context, due);
        timer->async_wait(makeHandler(id));
        timers_.emplace(id, std::move(timer));
        lastAdded_->second.timerId = id;
    }

    // Forgets a timer whose wait has completed (called from its own handler).
    void DropTimer(std::uint64_t timerId) { timers_.erase(timerId); }

    // The earliest piece if it is due by now, removed from the queue; else empty.
    Work TakeDue(Clock::time_point now);
    std::size_t CountDue(Clock::time_point now) const;

    // Removes the pieces of one owner (or all) and cancels their wake-up timers. The caller
    // releases the returned work outside its lock.
    std::vector<Entry> TakeOwned(std::uint64_t owner);
    std::vector<Entry> TakeAll();

    // Destroys every timer; their handlers complete as cancelled.
    void DropAllTimers() { timers_.clear(); }

    bool Empty() const noexcept { return entries_.empty(); }

private:
    using Key = std::pair<Clock::time_point, std::uint64_t>;

    void CancelTimer(std::uint64_t timerId);

    std::map<Key, Entry> entries_;
    std::map<Key, Entry>::iterator lastAdded_{};
    std::unordered_map<std::uint64_t, std::unique_ptr<boost::asio::steady_timer>> timers_;
    Clock::time_point lastStamp_{};
    std::uint64_t lastSeq_ = 0;
    std::uint64_t lastTimerId_ = 0;
};

} // namespace zorcore

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace zorcore {

// Posted work in due order. Not locked: the owning queue serialises every call. The owner
// also keeps the wake-ups (timers, immediate posts) and records in each entry the one that
// belongs to it.
//
// Each piece of work gets exactly one wake-up. A wake-up runs the earliest piece that is
// due, not necessarily its own, so pieces run in due order even when a pool delivers two
// wake-ups out of order; every live piece still has a wake-up pending at or after its due
// time, so none is left behind.
class TimedQueue {
public:
    using Clock = std::chrono::steady_clock;
    using Work = std::function<void()>;

    // An entry whose wake-up is to be armed later by its owner (see PoolQueue).
    static constexpr std::uint64_t kUnarmed = std::numeric_limits<std::uint64_t>::max();

    struct Entry {
        std::uint64_t owner = 0;
        Work work;
        std::uint64_t timerId = 0; // 0: woken by an immediate post
    };

    // Queues work for owner, due delayMs from now. Equal delays keep posting order: the
    // stamp of "now" strictly increases from one post to the next.
    Clock::time_point Add(std::uint64_t owner, Work&& work, std::uint32_t delayMs);
    // Queues work for owner, due at due; a due time already past counts as now, so the piece
    // keeps its place behind work added before it.
    Clock::time_point AddAt(std::uint64_t owner, Work&& work, Clock::time_point due);
    // Names the wake-up of the piece just added.
    void SetLastTimer(std::uint64_t timerId) { lastAdded_->second.timerId = timerId; }

    // The earliest piece if it is due by now, removed from the queue; else empty.
    Work TakeDue(Clock::time_point now);
    std::size_t CountDue(Clock::time_point now) const;

    // Gives each entry still marked kUnarmed the wake-up arm(due) returns.
    template <typename Arm>
    void ArmUnarmed(Arm&& arm)
    {
        for (auto& [key, entry] : entries_)
            if (entry.timerId == kUnarmed)
                entry.timerId = arm(key.first);
    }

    // Removes the pieces of one owner (or all). The caller cancels their wake-ups and
    // releases the returned work outside its lock.
    std::vector<Entry> TakeOwned(std::uint64_t owner);
    std::vector<Entry> TakeAll();

    bool Empty() const noexcept { return entries_.empty(); }

private:
    using Key = std::pair<Clock::time_point, std::uint64_t>;

    Clock::time_point Stamp();
    Clock::time_point Insert(std::uint64_t owner, Work&& work, Clock::time_point due);

    std::map<Key, Entry> entries_;
    std::map<Key, Entry>::iterator lastAdded_{};
    Clock::time_point lastStamp_{};
    std::uint64_t lastSeq_ = 0;
};

} // namespace zorcore

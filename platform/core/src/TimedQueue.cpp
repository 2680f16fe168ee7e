#include "TimedQueue.h"

#include <algorithm>

namespace zorcore {

TimedQueue::Clock::time_point TimedQueue::Stamp()
{
    lastStamp_ = std::max(Clock::now(), lastStamp_ + std::chrono::nanoseconds(1));
    return lastStamp_;
}

TimedQueue::Clock::time_point TimedQueue::Insert(std::uint64_t owner, Work&& work, Clock::time_point due)
{
    lastAdded_ = entries_.emplace(Key{due, ++lastSeq_}, Entry{owner, std::move(work), 0}).first;
    return due;
}

TimedQueue::Clock::time_point TimedQueue::Add(std::uint64_t owner, Work&& work, std::uint32_t delayMs)
{
    return Insert(owner, std::move(work), Stamp() + std::chrono::milliseconds(delayMs));
}

TimedQueue::Clock::time_point TimedQueue::AddAt(std::uint64_t owner, Work&& work, Clock::time_point due)
{
    return Insert(owner, std::move(work), std::max(due, Stamp()));
}

TimedQueue::Work TimedQueue::TakeDue(Clock::time_point now)
{
    if (entries_.empty() || entries_.begin()->first.first > now)
        return {};
    auto node = entries_.extract(entries_.begin());
    return std::move(node.mapped().work);
}

std::size_t TimedQueue::CountDue(Clock::time_point now) const
{
    std::size_t count = 0;
    for (auto it = entries_.begin(); it != entries_.end() && it->first.first <= now; ++it)
        ++count;
    return count;
}

std::vector<TimedQueue::Entry> TimedQueue::TakeOwned(std::uint64_t owner)
{
    std::vector<Entry> taken;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.owner == owner) {
            taken.push_back(std::move(it->second));
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

std::vector<TimedQueue::Entry> TimedQueue::TakeAll()
{
    std::vector<Entry> taken;
    taken.reserve(entries_.size());
    for (auto& [key, entry] : entries_)
        taken.push_back(std::move(entry));
    entries_.clear();
    return taken;
}

} // namespace zorcore

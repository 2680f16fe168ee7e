#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quillo {

// Text -> value map with a bound on entries and on the key text they hold. When full, the
// least recently used entries go, one at a time, so a working set that fits stays whole and
// one that does not costs a measurement per text that fell out, never a restart from empty.
//
// Open addressing over slots that hold part of the hash and an entry number, so a lookup
// touches one slot and, on a hash match, one entry; entries sit in one vector and are chained
// by number into the recency list, so promoting an entry costs no allocation.
template <typename Value>
class LruTextCache {
public:
    LruTextCache(std::size_t maxEntries, std::size_t maxKeyUnits)
        : maxEntries_(maxEntries < 1 ? 1 : maxEntries), maxKeyUnits_(maxKeyUnits)
    {
    }

    // The value stored for text, made the most recently used; null when absent. Valid until
    // the next Insert or Clear.
    const Value* Find(std::u16string_view text)
    {
        const std::uint32_t index = Lookup(text, Hash(text));
        if (index == kNone) {
            return nullptr;
        }
        Promote(index);
        return &entries_[index].value;
    }

    // Stores the value for text (replacing any), as the most recently used, after making
    // room. A text longer than the whole key bound is not stored.
    void Insert(std::u16string_view text, Value value)
    {
        const std::uint64_t hash = Hash(text);
        if (const std::uint32_t index = Lookup(text, hash); index != kNone) {
            entries_[index].value = std::move(value);
            Promote(index);
            return;
        }
        if (text.size() > maxKeyUnits_) {
            return;
        }
        while (size_ > 0 && (size_ >= maxEntries_ || keyUnits_ + text.size() > maxKeyUnits_)) {
            Evict(tail_);
        }
        if ((size_ + 1) * 2 > slots_.size()) {
            Grow();
        }
        std::uint32_t index = free_;
        if (index != kNone) {
            free_ = entries_[index].next;
        } else {
            index = static_cast<std::uint32_t>(entries_.size());
            entries_.emplace_back();
        }
        Entry& entry = entries_[index];
        entry.key.assign(text.data(), text.size()); // reuses an evicted entry's buffer
        entry.hash = hash;
        entry.value = std::move(value);
        entry.live = true;
        LinkFront(index);
        Place(index);
        keyUnits_ += text.size();
        ++size_;
    }

    std::size_t Size() const { return size_; }
    std::size_t KeyUnits() const { return keyUnits_; }

    void Clear()
    {
        entries_.clear();
        slots_.clear();
        head_ = tail_ = free_ = kNone;
        size_ = 0;
        keyUnits_ = 0;
    }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::size_t kInitialSlots = 1024; // power of two

    struct Entry {
        std::u16string key;
        std::uint64_t hash = 0;
        Value value{};
        std::uint32_t prev = kNone; // towards the most recent
        std::uint32_t next = kNone; // towards the least recent; the free list's link
        bool live = false;
    };
    // entry + 1, 0 when empty; with the hash's high half to skip most entries unread.
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t entry = 0;
    };

    static std::uint64_t Hash(std::u16string_view text) { return std::hash<std::u16string_view>{}(text); }
    static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

    std::size_t Mask() const { return slots_.size() - 1; }

    std::uint32_t Lookup(std::u16string_view text, std::uint64_t hash) const
    {
        if (slots_.empty()) {
            return kNone;
        }
        const std::size_t mask = Mask();
        for (std::size_t i = hash & mask; slots_[i].entry != 0; i = (i + 1) & mask) {
            if (slots_[i].tag != Tag(hash)) {
                continue;
            }
            const Entry& entry = entries_[slots_[i].entry - 1];
            if (entry.hash == hash && std::u16string_view(entry.key) == text) {
                return slots_[i].entry - 1;
            }
        }
        return kNone;
    }

    std::size_t SlotOf(std::uint32_t index) const
    {
        const std::size_t mask = Mask();
        std::size_t i = entries_[index].hash & mask;
        while (slots_[i].entry != index + 1) {
            i = (i + 1) & mask;
        }
        return i;
    }

    void Place(std::uint32_t index)
    {
        const std::size_t mask = Mask();
        std::size_t i = entries_[index].hash & mask;
        while (slots_[i].entry != 0) {
            i = (i + 1) & mask;
        }
        slots_[i] = Slot{Tag(entries_[index].hash), index + 1};
    }

    // Empties the entry's slot and moves later members of its probe run back into the gap, so
    // every remaining entry is still found from its home slot without tombstones.
    void Unplace(std::uint32_t index)
    {
        const std::size_t mask = Mask();
        std::size_t hole = SlotOf(index);
        for (std::size_t i = (hole + 1) & mask; slots_[i].entry != 0; i = (i + 1) & mask) {
            const std::size_t home = entries_[slots_[i].entry - 1].hash & mask;
            // The entry at i may fill the hole unless its home lies cyclically in (hole, i].
            const bool homeBetween = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
            if (!homeBetween) {
                slots_[hole] = slots_[i];
                hole = i;
            }
        }
        slots_[hole] = Slot{};
    }

    void Grow()
    {
        slots_.assign(slots_.empty() ? kInitialSlots : slots_.size() * 2, Slot{});
        for (std::uint32_t index = 0; index < entries_.size(); ++index) {
            if (entries_[index].live) {
                Place(index);
            }
        }
    }

    void LinkFront(std::uint32_t index)
    {
        Entry& entry = entries_[index];
        entry.prev = kNone;
        entry.next = head_;
        if (head_ != kNone) {
            entries_[head_].prev = index;
        }
        head_ = index;
        if (tail_ == kNone) {
            tail_ = index;
        }
    }

    void Unlink(std::uint32_t index)
    {
        Entry& entry = entries_[index];
        if (entry.prev != kNone) {
            entries_[entry.prev].next = entry.next;
        } else {
            head_ = entry.next;
        }
        if (entry.next != kNone) {
            entries_[entry.next].prev = entry.prev;
        } else {
            tail_ = entry.prev;
        }
    }

    void Promote(std::uint32_t index)
    {
        if (index != head_) {
            Unlink(index);
            LinkFront(index);
        }
    }

    void Evict(std::uint32_t index)
    {
        Unplace(index);
        Unlink(index);
        Entry& entry = entries_[index];
        keyUnits_ -= entry.key.size();
        entry.key.clear(); // keeps its buffer for the entry that takes this place
        entry.value = Value{};
        entry.live = false;
        entry.next = free_;
        free_ = index;
        --size_;
    }

    std::size_t maxEntries_;
    std::size_t maxKeyUnits_;
    std::vector<Entry> entries_;
    std::vector<Slot> slots_;
    std::uint32_t head_ = kNone; // most recently used
    std::uint32_t tail_ = kNone; // least recently used, the next to go
    std::uint32_t free_ = kNone; // entries evicted, for reuse
    std::size_t size_ = 0;
    std::size_t keyUnits_ = 0;
};

} // namespace Quillo

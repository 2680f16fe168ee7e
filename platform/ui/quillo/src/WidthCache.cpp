#include "WidthCache.h"

#include <cstring>
#include <functional>

namespace Quillo {

namespace {

constexpr std::size_t kInitialSlots = 1024;        // power of two
constexpr std::size_t kMaxEntries = 200000;
constexpr std::size_t kMaxKeyUnits = 8u * 1024 * 1024; // 16 MiB of key text

// memcmp rather than char_traits<char16_t>::compare, which goes unit by unit. An empty text
// is compared without memcmp: the key buffer has no storage yet when it is the first key.
bool SameText(const char16_t* stored, std::u16string_view text)
{
    return text.empty() || std::memcmp(stored, text.data(), text.size() * sizeof(char16_t)) == 0;
}

} // namespace

std::uint64_t WidthCache::Hash(std::u16string_view text)
{
    return std::hash<std::u16string_view>{}(text);
}

std::optional<float> WidthCache::Find(std::u16string_view text) const
{
    if (slots_.empty()) {
        return std::nullopt;
    }
    const std::uint64_t hash = Hash(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.used) {
            return std::nullopt;
        }
        if (slot.hash == hash && slot.length == text.size() && SameText(keys_.data() + slot.offset, text)) {
            return slot.width;
        }
    }
}

void WidthCache::Insert(std::u16string_view text, float width)
{
    if (size_ >= kMaxEntries || keys_.size() + text.size() > kMaxKeyUnits) {
        Clear();
        if (text.size() > kMaxKeyUnits) {
            return;
        }
    }
    if ((size_ + 1) * 2 > slots_.size()) {
        Grow();
    }
    const std::uint64_t hash = Hash(text);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].used) {
        const Slot& slot = slots_[i];
        if (slot.hash == hash && slot.length == text.size() && SameText(keys_.data() + slot.offset, text)) {
            return; // already there
        }
        i = (i + 1) & mask;
    }
    Slot& slot = slots_[i];
    slot.hash = hash;
    slot.offset = static_cast<std::uint32_t>(keys_.size());
    slot.length = static_cast<std::uint32_t>(text.size());
    slot.width = width;
    slot.used = true;
    keys_.insert(keys_.end(), text.begin(), text.end());
    ++size_;
}

void WidthCache::Clear()
{
    slots_.clear();
    keys_.clear();
    size_ = 0;
}

void WidthCache::Grow()
{
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? kInitialSlots : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.used) {
            std::size_t i = slot.hash & mask;
            while (slots_[i].used) {
                i = (i + 1) & mask;
            }
            slots_[i] = slot;
        }
    }
}

} // namespace Quillo

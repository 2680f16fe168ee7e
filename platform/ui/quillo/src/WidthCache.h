#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Quillo {

// Text -> width map tuned for fitting columns: open addressing over slots that hold the hash,
// and the keys packed one after another in one buffer, so a lookup touches about two cache
// lines (a node-based map touches four or more). Bounded: past its limits it starts over.
class WidthCache {
public:
    std::optional<float> Find(std::u16string_view text) const;
    void Insert(std::u16string_view text, float width);
    std::size_t Size() const { return size_; }
    void Clear();

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        float width = 0.0f;
        bool used = false;
    };

    static std::uint64_t Hash(std::u16string_view text);
    void Grow();

    std::vector<Slot> slots_;
    std::vector<char16_t> keys_;
    std::size_t size_ = 0;
};

} // namespace Quillo

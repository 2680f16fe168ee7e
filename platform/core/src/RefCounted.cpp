#include <zorcore/RefCounted.h>

namespace zorcore {

void RefCountedObject::AddReference() const noexcept
{
    count_.fetch_add(1, std::memory_order_relaxed);
}

void RefCountedObject::DropReference() const noexcept
{
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::uint8_t expected = 0;
        if (beingDestroyed_.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
            delete this;
    }
}

bool RefCountedObject::DropReferenceUnlessLast() const noexcept
{
    std::int32_t count = count_.load(std::memory_order_relaxed);
    while (count > 1) {
        if (count_.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            return true;
    }
    return false;
}

} // namespace zorcore

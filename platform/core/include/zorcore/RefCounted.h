#pragma once

#include <zorcore/Export.h>

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace zorcore {

// The two counting operations, in this order.
class ZORCORE_API RefCountedInterface {
public:
    virtual void AddReference() const noexcept = 0;
    virtual void DropReference() const noexcept = 0;

protected:
    virtual ~RefCountedInterface() = default;
};

// Intrusive reference counting: the count starts at 0, the first intrusive pointer raises it
// to 1, and the last drop deletes the object through its virtual destructor. The
// being-destroyed flag makes a reference taken and dropped during destruction harmless.
class ZORCORE_API RefCountedObject : public virtual RefCountedInterface {
public:
    void AddReference() const noexcept override;
    void DropReference() const noexcept override;

    // Drops one reference unless it is the last (true when dropped): a thread that must not
    // destroy the object hands the last reference elsewhere instead.
    bool DropReferenceUnlessLast() const noexcept;

    // For tests and diagnostics only: the count may change at any moment on other threads.
    std::int32_t ReferenceCount() const noexcept { return count_.load(std::memory_order_relaxed); }

protected:
    RefCountedObject() noexcept = default;
    // A copy is a new object: it starts with its own count of 0.
    RefCountedObject(const RefCountedObject&) noexcept : RefCountedInterface() {}
    RefCountedObject& operator=(const RefCountedObject&) noexcept { return *this; }
    ~RefCountedObject() override = default;

private:
    mutable std::atomic<std::int32_t> count_{0};
    mutable std::atomic<std::uint8_t> beingDestroyed_{0};
};

inline void intrusive_ptr_add_ref(const RefCountedInterface* object) noexcept
{
    object->AddReference();
}

inline void intrusive_ptr_release(const RefCountedInterface* object) noexcept
{
    object->DropReference();
}

template <typename T>
using RefPtr = boost::intrusive_ptr<T>;

} // namespace zorcore

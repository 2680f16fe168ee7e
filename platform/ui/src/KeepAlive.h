#pragma once

#include <zorcore/RefCounted.h>

namespace zorui {

// Holds a reference for the length of a call that may drop the last other one. An object that
// nobody holds through a reference yet (count 0, e.g. on the stack) is left alone, since
// taking and dropping a reference would delete it.
class KeepAlive {
public:
    explicit KeepAlive(const zorcore::RefCountedObject* object)
        : object_(object && object->ReferenceCount() > 0 ? object : nullptr)
    {
        if (object_)
            object_->AddReference();
    }
    ~KeepAlive()
    {
        if (object_)
            object_->DropReference();
    }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    const zorcore::RefCountedObject* object_;
};

} // namespace zorui

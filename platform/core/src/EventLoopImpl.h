#pragma once

#include "LoopQueue.h"

#include <zorcore/Executor.h>

#include <memory>

namespace zorcore {

struct EventLoop::Impl {
    std::shared_ptr<LoopQueue> queue = std::make_shared<LoopQueue>();

    // The calling thread's loop if it has one already, else null.
    static EventLoop* CurrentIfAny() noexcept;
};

} // namespace zorcore

#pragma once

#include "LoopQueue.h"

#include <zorcore/Executor.h>

#include <cstdint>
#include <memory>
#include <mutex>

namespace zorcore {

// An executor over one thread's event loop. Its pieces live in the loop's shared queue, so
// dropping the adaptor does not drop work already posted through it.
class EventLoopExecutor final : public Executor {
public:
    explicit EventLoopExecutor(std::shared_ptr<LoopQueue> loop);

    bool PostDelayed(std::function<void()> work, std::uint32_t delayMs) override;
    void Close() override;
    void DiscardQueued() override;

    const std::shared_ptr<LoopQueue>& Loop() const noexcept { return loop_; }

private:
    const std::shared_ptr<LoopQueue> loop_;
    const std::uint64_t id_;
    std::mutex mutex_; // orders Close, DiscardQueued and posts of this adaptor
    bool closed_ = false;
};

} // namespace zorcore

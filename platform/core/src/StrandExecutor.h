#pragma once

#include "PoolQueue.h"

#include <zorcore/Executor.h>

#include <memory>

namespace zorcore {

// A sub-executor over the CPU pool that runs at most maxConcurrency pieces at once; with 1 a
// strand. Its stop operations affect only work posted through it.
class StrandExecutor final : public Executor {
public:
    explicit StrandExecutor(int maxConcurrency);

    bool PostDelayed(std::function<void()> work, std::uint32_t delayMs) override;
    bool PostAt(std::function<void()> work, std::chrono::steady_clock::time_point due) override;
    void Close() override;
    void DiscardQueued() override;

private:
    const std::shared_ptr<PoolQueue> queue_;
};

} // namespace zorcore

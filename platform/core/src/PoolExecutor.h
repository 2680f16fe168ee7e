#pragma once

#include "PoolQueue.h"

#include <zorcore/Executor.h>

#include <memory>

namespace zorcore {

// An executor over the process-wide CPU pool: cheap to create, it owns no thread, only its
// own queue and stop state, so its stop operations affect only work posted through it. It
// runs at most maxConcurrency pieces at once (0: as many as the pool has threads); with 1 it
// is a strand.
class PoolExecutor final : public Executor {
public:
    explicit PoolExecutor(int maxConcurrency);

    bool PostDelayed(std::function<void()> work, std::uint32_t delayMs) override;
    bool PostAt(std::function<void()> work, std::chrono::steady_clock::time_point due) override;
    void Close() override;
    void DiscardQueued() override;

private:
    const std::shared_ptr<PoolQueue> queue_;
};

} // namespace zorcore

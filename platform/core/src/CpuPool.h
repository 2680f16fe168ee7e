#pragma once

#include <boost/asio/thread_pool.hpp>

#include <atomic>

namespace zorcore {

// The process-wide pool for CPU-bound work: one per process, hardware-concurrency threads,
// created on first use. At process exit it is stopped and joined; work still queued then is
// neither run nor destroyed (its owners may already be gone), so the pool object is kept.
class CpuPool {
public:
    static CpuPool& Get();

    boost::asio::thread_pool& Pool() noexcept { return pool_; }
    bool RunningInThisThread() noexcept { return pool_.get_executor().running_in_this_thread(); }
    bool ShutDown() const noexcept { return shutDown_.load(std::memory_order_acquire); }

    CpuPool(const CpuPool&) = delete;
    CpuPool& operator=(const CpuPool&) = delete;

private:
    CpuPool();
    static void ShutDownAtExit() noexcept;

    boost::asio::thread_pool pool_;
    std::atomic<bool> shutDown_{false};
};

} // namespace zorcore

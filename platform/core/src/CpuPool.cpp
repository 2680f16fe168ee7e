#include "CpuPool.h"

#include <cstdlib>
#include <thread>

namespace zorcore {

namespace {

std::size_t PoolSize() noexcept
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 2 : n;
}

CpuPool* g_pool = nullptr;

} // namespace

CpuPool::CpuPool()
    : pool_(PoolSize())
{
}

CpuPool& CpuPool::Get()
{
    static CpuPool* const pool = [] {
        // Never deleted: see the class comment. Joined before the statics made earlier are
        // destroyed, since the exit hook is registered after them.
        g_pool = new CpuPool();
        std::atexit(&CpuPool::ShutDownAtExit);
        return g_pool;
    }();
    return *pool;
}

void CpuPool::ShutDownAtExit() noexcept
{
    CpuPool* pool = g_pool;
    pool->shutDown_.store(true, std::memory_order_release);
    pool->pool_.stop();
    // exit() called from a pool thread cannot wait for itself.
    if (!pool->RunningInThisThread())
        pool->pool_.join();
}

} // namespace zorcore

#include "CpuPool.h"

#include <boost/asio/post.hpp>

#include <cstdlib>
#include <thread>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace zorcore {

namespace {

std::size_t PoolSize() noexcept
{
    // At least two: one of the pool's threads waits for timers, and work posted meanwhile
    // must still find a thread on a one-CPU machine.
    const unsigned n = std::thread::hardware_concurrency();
    return n < 2 ? 2 : n;
}

CpuPool* g_pool = nullptr;

// Set by Schedule when the calling pool thread promised to wait for the wake-up it added.
thread_local bool t_owesLead = false;

// A sleeping thread's wake-up may come up to its timer slack late (50 us by default on Linux),
// which an Asio timer on timerfd does not pay. The leader's waits are for due work, so its
// thread asks for the least slack, once.
void TightenTimerSlack() noexcept
{
#if defined(__linux__)
    thread_local bool tightened = false;
    if (!tightened) {
        tightened = true;
        (void)prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    }
#endif
}

void RunGuarded(CpuPool::Fn& fn) noexcept
{
    // A throwing piece must not end the pool thread (and the process with it).
    try {
        fn();
    } catch (...) {
    }
    fn = nullptr;
}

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
    {
        std::lock_guard lock(pool->timerMutex_);
        pool->shutDown_.store(true, std::memory_order_release);
        pool->leaderCv_.notify_all();
    }
    pool->pool_.stop();
    // exit() called from a pool thread cannot wait for itself.
    if (!pool->RunningInThisThread())
        pool->pool_.join();
}

void CpuPool::Post(Fn fn)
{
    boost::asio::post(pool_, [this, fn = std::move(fn)]() mutable { RunHandler(fn); });
}

void CpuPool::RunHandler(Fn& fn)
{
    RunGuarded(fn);
    if (t_owesLead) {
        t_owesLead = false;
        LeadIfNeeded();
    }
}

CpuPool::TimerKey CpuPool::Schedule(Clock::time_point due, Fn fn, bool callerLeadsNext)
{
    bool postLeader = false;
    TimerKey key;
    {
        std::lock_guard lock(timerMutex_);
        key = TimerKey{due, ++lastTimer_};
        timers_.emplace(key, std::move(fn));
        if (leading_) {
            if (leaderWaiting_ && due < leaderDeadline_)
                leaderCv_.notify_one();
        } else if (callerLeadsNext && RunningInThisThread()) {
            t_owesLead = true;
        } else {
            leading_ = true;
            postLeader = true;
        }
    }
    if (postLeader)
        PostLeader();
    return key;
}

CpuPool::Fn CpuPool::Cancel(const TimerKey& key)
{
    // A waiting leader whose wake-up went wakes once at its old deadline and finds nothing.
    std::lock_guard lock(timerMutex_);
    const auto it = timers_.find(key);
    if (it == timers_.end())
        return {};
    Fn fn = std::move(it->second);
    timers_.erase(it);
    return fn;
}

void CpuPool::PostLeader()
{
    boost::asio::post(pool_, [this] { Lead(); });
}

void CpuPool::LeadIfNeeded()
{
    {
        std::lock_guard lock(timerMutex_);
        if (leading_ || timers_.empty())
            return;
        leading_ = true;
    }
    Lead();
}

void CpuPool::Lead()
{
    TightenTimerSlack();
    std::unique_lock lock(timerMutex_);
    for (;;) {
        if (ShutDown() || timers_.empty()) {
            leading_ = false;
            return;
        }
        const auto first = timers_.begin();
        if (first->first.first > Clock::now()) {
            leaderWaiting_ = true;
            leaderDeadline_ = first->first.first;
            leaderCv_.wait_until(lock, leaderDeadline_);
            leaderWaiting_ = false;
            continue;
        }
        Fn fn = std::move(first->second);
        timers_.erase(first);
        // While this thread runs the piece, another waits for the rest; with nothing else
        // pending nobody waits, and the piece's own follow-up is armed by this thread.
        const bool others = !timers_.empty();
        leading_ = others;
        lock.unlock();
        if (others)
            PostLeader();
        t_owesLead = false;
        RunGuarded(fn);
        t_owesLead = false;
        lock.lock();
        // Every wake-up added while nobody led either posted a leader or was promised by
        // this thread: lead again if nobody does.
        if (leading_)
            return;
        leading_ = true;
    }
}

} // namespace zorcore

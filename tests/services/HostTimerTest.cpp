#include <zorcontrolsurfacehost/ControlSurfaceHostBase.h>

#include <zorcore/Executor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace csh = zorcontrolsurfacehost;
using namespace std::chrono_literals;

namespace {

TEST(NextTimerDelay, KeepsTheTenMillisecondRhythmAndAtLeastFiveBetweenTicks)
{
    const struct {
        std::uint32_t elapsed, expected;
    } cases[] = {{0, 10}, {1, 9}, {3, 7}, {4, 6}, {5, 5}, {6, 5}, {9, 5}, {10, 5}, {11, 5}, {250, 5}, {0xFFFFFFFFu, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(csh::ControlSurfaceHostBase::NextTimerDelay(c.elapsed, 10), c.expected) << c.elapsed;
}

// Offsets in microseconds from the last due time: the end of its hook, and the next due.
TEST(NextTimerDue, KeepsTheRhythmAgainstDueTimesAndAtLeastFiveAfterTheHook)
{
    const struct {
        const char* what;
        int end, expected;
    } cases[] = {
        {"idle hook on time", 0, 10000},
        {"started late: the lateness is not carried on", 300, 10000},
        {"3 ms hook", 3000, 10000},
        {"late and a 3 ms hook", 4200, 10000},
        {"ends 5 ms before the next due", 5000, 10000},
        {"leaves less than 5 ms", 6400, 11400},
        {"late by more than a period: skips ahead, no burst", 25000, 30000},
        {"ended before its due (another clock): at most 10 ms", -2000, 8000},
    };
    const auto due = std::chrono::steady_clock::time_point(1h);
    for (const auto& c : cases) {
        const auto next = csh::ControlSurfaceHostBase::NextTimerDue(due, due + std::chrono::microseconds(c.end), 10);
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(next - due).count(), c.expected) << c.what;
    }
}

// A host whose worker-thread hook can be held: each entry draws a ticket and waits until
// the test has released that ticket. Released tickets pass at once.
class ProbeHost : public csh::ControlSurfaceHostBase {
public:
    struct Death {
        std::atomic<bool> destroyed{false};
        std::atomic<std::thread::id> on{};
    };

    explicit ProbeHost(bool useUpdateTimer = true, Death* death = nullptr)
        : csh::ControlSurfaceHostBase(useUpdateTimer), death_(death)
    {
    }
    ~ProbeHost() override
    {
        inHookAtDestruction = workerInHook.load();
        if (death_) {
            death_->on.store(std::this_thread::get_id());
            death_->destroyed.store(true);
        }
    }

    using csh::ControlSurfaceHostBase::GetExecutor;
    using csh::ControlSurfaceHostBase::StartUpdateTimers;
    using csh::ControlSurfaceHostBase::StopUpdateTimers;
    using csh::ControlSurfaceHostBase::UpdateTimersRunning;

    void ReleaseWorkerTickets(int upTo)
    {
        // The last released tick may destroy this object while the lock is being released,
        // so the gate is kept alive by this call, not by the object.
        const std::shared_ptr<Gate> keep = gate;
        std::lock_guard lock(keep->mutex);
        keep->released = upTo;
        keep->cv.notify_all();
    }

    void OnControlSurfaceUpdateTimer() override
    {
        // The hook's promise: never two calls at once, across stops and restarts too.
        if (workerInHook.fetch_add(1) != 0)
            ++overlaps;
        workerThread = std::this_thread::get_id();
        const std::shared_ptr<Gate> keep = gate;
        std::unique_lock lock(keep->mutex);
        const int ticket = ++keep->entered;
        keep->cv.wait(lock, [&] { return keep->released >= ticket; });
        lock.unlock();
        --workerInHook;
        if (workerThrows)
            throw std::runtime_error("worker hook failed");
    }

    void OnUpdateTimer() override
    {
        ++updateTicks;
        updateOnOwningThread = updateOnOwningThread && std::this_thread::get_id() == owner;
        if (updateHook)
            updateHook(*this);
        if (updateThrows)
            throw std::runtime_error("update hook failed");
    }

    int WorkerEntered()
    {
        std::lock_guard lock(gate->mutex);
        return gate->entered;
    }

    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        int entered = 0;
        int released = 1 << 30;
    };
    const std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::atomic<int> workerInHook{0};
    std::atomic<int> overlaps{0};
    std::atomic<bool> workerThrows{false};
    std::atomic<std::thread::id> workerThread{};

    std::thread::id owner = std::this_thread::get_id();
    int updateTicks = 0;
    bool updateOnOwningThread = true;
    bool updateThrows = false;
    std::function<void(ProbeHost&)> updateHook;

    static inline std::atomic<int> inHookAtDestruction{0};

private:
    Death* death_;
};

using ProbePtr = zorcore::RefPtr<ProbeHost>;

// Runs this thread's event loop until the condition holds; false after 2 s.
bool PumpUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        zorcore::EventLoop::Current().RunFor(2ms);
    }
    return true;
}

// Waits without running the event loop, so that update ticks stay queued.
bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Every queued or running tick holds one counted pointer; the test holds one more.
// Counted while the worker hook is held and the event loop is not run, the number is exact.
int Ticks(const ProbePtr& host)
{
    return host->ReferenceCount() - 1;
}

// Stops, lets held hooks go and waits until no tick refers to the host any more.
void StopAndSettle(const ProbePtr& host)
{
    host->StopUpdateTimers();
    host->ReleaseWorkerTickets(1 << 30);
    EXPECT_TRUE(PumpUntil([&] { return Ticks(host) == 0; }));
    EXPECT_EQ(host->overlaps, 0);
}

TEST(HostTimers, StartQueuesOneTickPerTimerAndStartingTwiceChangesNothing)
{
    const ProbePtr host(new ProbeHost);
    EXPECT_FALSE(host->UpdateTimersRunning());
    host->ReleaseWorkerTickets(0);
    host->StartUpdateTimers();
    host->StartUpdateTimers();
    EXPECT_TRUE(host->UpdateTimersRunning());
    ASSERT_TRUE(WaitUntil([&] { return host->WorkerEntered() == 1; }));
    std::this_thread::sleep_for(50ms); // a second chain would enter the hook meanwhile
    EXPECT_EQ(host->WorkerEntered(), 1);
    EXPECT_EQ(Ticks(host), 2); // the held worker tick and the queued update tick
    StopAndSettle(host);
    EXPECT_FALSE(host->UpdateTimersRunning());
}

TEST(HostTimers, StopWhileStoppedDoesNothing)
{
    const ProbePtr host(new ProbeHost);
    host->StopUpdateTimers();
    EXPECT_FALSE(host->UpdateTimersRunning());
    EXPECT_EQ(Ticks(host), 0);
    host->StartUpdateTimers();
    host->StopUpdateTimers();
    host->StopUpdateTimers();
    EXPECT_FALSE(host->UpdateTimersRunning());
    // Stopping discarded both queued ticks.
    EXPECT_TRUE(WaitUntil([&] { return Ticks(host) == 0; }));
    zorcore::EventLoop::Current().RunFor(30ms);
    EXPECT_EQ(host->updateTicks, 0);
    EXPECT_EQ(host->WorkerEntered(), 0);
}

TEST(HostTimers, BothTimersTickOnTheirOwnThreads)
{
    const ProbePtr host(new ProbeHost);
    host->StartUpdateTimers();
    EXPECT_TRUE(PumpUntil([&] { return host->updateTicks >= 5 && host->WorkerEntered() >= 5; }));
    EXPECT_TRUE(host->updateOnOwningThread);
    EXPECT_NE(host->workerThread.load(), std::this_thread::get_id());
    StopAndSettle(host);
}

TEST(HostTimers, RestartQueuesBehindARunningWorkerHookAndLeavesOneChainPerTimer)
{
    const ProbePtr host(new ProbeHost);
    host->ReleaseWorkerTickets(0);
    host->StartUpdateTimers();
    // Stop and restart while the first worker tick is inside its hook and an update tick
    // is queued: the new chain's first worker tick waits for the held one.
    ASSERT_TRUE(WaitUntil([&] { return host->WorkerEntered() == 1; }));
    host->StopUpdateTimers();
    host->StartUpdateTimers();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(host->WorkerEntered(), 1);
    EXPECT_EQ(Ticks(host), 3); // old worker tick (held), new worker tick (queued), one update tick

    // The old tick ends without re-arming; then the new chain runs, and only it re-arms.
    host->ReleaseWorkerTickets(1);
    ASSERT_TRUE(WaitUntil([&] { return host->WorkerEntered() == 2; }));
    EXPECT_EQ(Ticks(host), 2);
    host->ReleaseWorkerTickets(2);
    ASSERT_TRUE(WaitUntil([&] { return host->WorkerEntered() == 3; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(host->WorkerEntered(), 3);
    EXPECT_EQ(Ticks(host), 2);
    EXPECT_EQ(host->overlaps, 0);

    // The update timer too keeps one chain: about one tick per period, never two at once.
    host->ReleaseWorkerTickets(1 << 30);
    host->updateTicks = 0;
    zorcore::EventLoop::Current().RunFor(100ms);
    EXPECT_GT(host->updateTicks, 0);
    EXPECT_LE(host->updateTicks, 100 / 5 + 1);
    StopAndSettle(host);
}

TEST(HostTimers, StopDiscardsOnlyTheTimersTicksAndKeepsWorkPostedThroughGetExecutor)
{
    const ProbePtr host(new ProbeHost);
    host->StartUpdateTimers();
    bool ran = false, ranLater = false;
    host->GetExecutor()->Post([&] { ran = true; });
    host->GetExecutor()->PostDelayed([&] { ranLater = true; }, 20);
    host->StopUpdateTimers();
    EXPECT_TRUE(PumpUntil([&] { return ran && ranLater; }));
    EXPECT_EQ(host->updateTicks, 0); // the queued update tick went
    StopAndSettle(host);
}

// Stop, then let go on the owning thread: whether the worker tick was queued (discarded
// by the stop) or running (it ends later), the object dies on the owning thread.
TEST(HostTimers, LastReleaseAfterStopHappensOnTheOwningThread)
{
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        ProbeHost::Death death;
        ProbeHost* const raw = new ProbeHost(true, &death);
        const bool holdWorker = i % 3 == 0;
        {
            const ProbePtr host(raw);
            if (holdWorker)
                host->ReleaseWorkerTickets(0);
            host->StartUpdateTimers();
            if (holdWorker)
                ASSERT_TRUE(WaitUntil([&] { return host->WorkerEntered() == 1; }));
            else
                zorcore::EventLoop::Current().RunFor(std::chrono::milliseconds(i % 13));
            host->StopUpdateTimers();
        }
        if (holdWorker) {
            EXPECT_FALSE(death.destroyed);
            raw->ReleaseWorkerTickets(1 << 30);
        }
        ASSERT_TRUE(PumpUntil([&] { return death.destroyed.load(); }));
        EXPECT_EQ(death.on.load(), std::this_thread::get_id());
    }
}

TEST(HostTimers, QuickStopAndStartRepeatedKeepsOneChain)
{
    const ProbePtr host(new ProbeHost);
    for (int i = 0; i < 50; ++i) {
        host->StartUpdateTimers();
        zorcore::EventLoop::Current().RunFor(std::chrono::milliseconds(i % 12));
        host->StopUpdateTimers();
    }
    host->ReleaseWorkerTickets(host->WorkerEntered());
    host->StartUpdateTimers();
    // Hold the next worker tick; with one chain per timer exactly two ticks remain.
    ASSERT_TRUE(WaitUntil([&] { return host->WorkerEntered() > host->gate->released; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(host->WorkerEntered(), host->gate->released + 1);
    EXPECT_EQ(Ticks(host), 2);
    StopAndSettle(host);
}

TEST(HostTimers, WithoutUpdateTimerOnlyTheWorkerTicks)
{
    const ProbePtr host(new ProbeHost(false));
    host->StartUpdateTimers();
    EXPECT_TRUE(PumpUntil([&] { return host->WorkerEntered() >= 5; }));
    zorcore::EventLoop::Current().RunFor(30ms);
    EXPECT_EQ(host->updateTicks, 0);
    StopAndSettle(host);
}

TEST(HostTimers, ThrowingUpdateHookSilencesOnlyTheUpdateTimerUntilRestart)
{
    const ProbePtr host(new ProbeHost);
    host->updateThrows = true;
    host->StartUpdateTimers();
    ASSERT_TRUE(PumpUntil([&] { return host->updateTicks == 1; }));
    const int workerBefore = host->WorkerEntered();
    EXPECT_TRUE(PumpUntil([&] { return host->WorkerEntered() >= workerBefore + 5; }));
    EXPECT_EQ(host->updateTicks, 1);
    EXPECT_TRUE(host->UpdateTimersRunning());

    host->updateThrows = false;
    host->StopUpdateTimers();
    host->StartUpdateTimers();
    EXPECT_TRUE(PumpUntil([&] { return host->updateTicks >= 3; }));
    StopAndSettle(host);
}

TEST(HostTimers, ThrowingWorkerHookSilencesOnlyTheWorkerTimerUntilRestart)
{
    const ProbePtr host(new ProbeHost);
    host->workerThrows = true;
    host->StartUpdateTimers();
    ASSERT_TRUE(PumpUntil([&] { return host->WorkerEntered() == 1; }));
    const int updateBefore = host->updateTicks;
    EXPECT_TRUE(PumpUntil([&] { return host->updateTicks >= updateBefore + 5; }));
    EXPECT_EQ(host->WorkerEntered(), 1);
    // The failed tick dropped its counted pointer: only the queued update tick is left.
    EXPECT_EQ(Ticks(host), 1);

    host->workerThrows = false;
    host->StopUpdateTimers();
    host->StartUpdateTimers();
    EXPECT_TRUE(PumpUntil([&] { return host->WorkerEntered() >= 3; }));
    StopAndSettle(host);
}

TEST(HostTimers, ReleasedHostLivesUntilItsTicksAreGone)
{
    ProbeHost::Death death;
    std::atomic<bool>& destroyed = death.destroyed;
    ProbeHost* raw = new ProbeHost(true, &death);
    {
        const ProbePtr host(raw);
        host->ReleaseWorkerTickets(0);
        host->StartUpdateTimers();
        ASSERT_TRUE(WaitUntil([&] { return host->WorkerEntered() == 1; }));
        // The application lets go; the timers still run and hold the object.
    }
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(destroyed);

    // The next update tick stops the timers from inside; the held worker tick still runs.
    raw->updateHook = [](ProbeHost& self) { self.StopUpdateTimers(); };
    ASSERT_TRUE(PumpUntil([&] { return raw->updateTicks == 1; }));
    EXPECT_FALSE(destroyed);

    ProbeHost::inHookAtDestruction = -1;
    raw->ReleaseWorkerTickets(1 << 30);
    EXPECT_TRUE(PumpUntil([&] { return destroyed.load(); }));
    EXPECT_EQ(ProbeHost::inHookAtDestruction, 0);
    EXPECT_EQ(death.on.load(), std::this_thread::get_id());
}

TEST(HostTimers, CopyTakesTheRunningFlagAndSharesTheOwningExecutor)
{
    class Plain : public csh::ControlSurfaceHostBase {
    public:
        using csh::ControlSurfaceHostBase::GetExecutor;
        using csh::ControlSurfaceHostBase::StartUpdateTimers;
        using csh::ControlSurfaceHostBase::StopUpdateTimers;
        using csh::ControlSurfaceHostBase::UpdateTimersRunning;
    };
    const zorcore::RefPtr<Plain> host(new Plain);
    host->StartUpdateTimers();
    const zorcore::RefPtr<Plain> copy(new Plain(*host));
    EXPECT_TRUE(copy->UpdateTimersRunning());
    EXPECT_EQ(copy->GetExecutor(), host->GetExecutor());
    EXPECT_EQ(copy->ReferenceCount(), 1); // no ticks of its own
    host->StopUpdateTimers();
    EXPECT_TRUE(PumpUntil([&] { return host->ReferenceCount() == 1; }));
    copy->StopUpdateTimers();
    EXPECT_FALSE(copy->UpdateTimersRunning());
}

} // namespace

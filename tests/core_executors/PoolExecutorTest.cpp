#include "ExecutorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace executortest;
using zorcore::ExecutorPtr;
using zorcore::RefPtr;

namespace {

ExecutorPtr NewStrand()
{
    return zorcore::CreateSubExecutor(zorcore::CreateCPUBoundExecutor(), 1);
}

} // namespace

TEST(CpuExecutor, DelayedPostsRunOnceOnAPoolThreadAndNotEarly)
{
    for (const ExecutorPtr& executor : {zorcore::CreateCPUBoundExecutor(), NewStrand()}) {
        ASSERT_TRUE(executor);
        constexpr int kPosts = 20;
        std::atomic<int> ran{0}, early{0}, onCaller{0};
        const auto caller = std::this_thread::get_id();
        for (int i = 0; i < kPosts; ++i) {
            const auto delay = std::chrono::milliseconds(i % 4 * 5);
            const auto posted = Clock::now();
            executor->PostDelayed(
                [&, delay, posted] {
                    if (Clock::now() - posted < delay)
                        ++early;
                    if (std::this_thread::get_id() == caller)
                        ++onCaller;
                    ++ran;
                },
                static_cast<std::uint32_t>(delay.count()));
        }
        ASSERT_TRUE(WaitFor([&] { return ran == kPosts; }));
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(ran, kPosts);
        EXPECT_EQ(early, 0);
        EXPECT_EQ(onCaller, 0);
    }
}

// Never two pieces at once, and equal delays run in posting order. The plain counter is
// checked by ThreadSanitizer: the strand must also order memory between pieces.
TEST(Strand, RunsOnePieceAtATimeAndEqualDelaysInPostingOrder)
{
    struct Case {
        const char* name;
        std::function<ExecutorPtr()> make;
    };
    const std::vector<Case> cases = {
        {"strand of the CPU pool", [] { return NewStrand(); }},
        {"strand of a strand", [] { return zorcore::CreateSubExecutor(NewStrand(), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExecutorPtr strand = c.make();
        ASSERT_TRUE(strand);
        constexpr int kProducers = 4;
        constexpr int kEach = 500;
        std::atomic<bool> inside{false};
        std::atomic<int> overlaps{0};
        int counter = 0;
        int outOfOrder = 0;
        std::vector<int> lastSeen(kProducers, -1);
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p)
            producers.emplace_back([&, p] {
                // Half the producers go through timers, half through immediate posts.
                for (int i = 0; i < kEach; ++i)
                    strand->PostDelayed(
                        [&, p, i] {
                            if (inside.exchange(true))
                                ++overlaps;
                            ++counter;
                            if (i <= lastSeen[static_cast<std::size_t>(p)])
                                ++outOfOrder;
                            lastSeen[static_cast<std::size_t>(p)] = i;
                            inside.store(false);
                        },
                        static_cast<std::uint32_t>(p % 2));
            });
        for (auto& producer : producers)
            producer.join();
        std::atomic<bool> done{false};
        strand->PostDelayed([&] { done = true; }, 2);
        ASSERT_TRUE(WaitFor([&] { return done.load(); }));
        EXPECT_EQ(overlaps, 0);
        EXPECT_EQ(counter, kProducers * kEach);
        EXPECT_EQ(outOfOrder, 0);
    }
}

// A chain of ticks posts against due times: never run before due, even by a fraction of a
// millisecond; a due time already past keeps its place behind work posted before it; and
// the pieces are discarded like any other.
TEST(CpuExecutor, PostAtRunsNotBeforeItsDueAndAPastDueBehindEarlierWork)
{
    for (const ExecutorPtr& executor : {zorcore::CreateCPUBoundExecutor(), NewStrand()}) {
        constexpr int kPosts = 20;
        std::atomic<int> ran{0}, early{0};
        for (int i = 0; i < kPosts; ++i) {
            const auto due = Clock::now() + std::chrono::microseconds(300 + i % 4 * 2500);
            ASSERT_TRUE(executor->PostAt(
                [&, due] {
                    if (Clock::now() < due)
                        ++early;
                    ++ran;
                },
                due));
        }
        ASSERT_TRUE(WaitFor([&] { return ran == kPosts; }));
        EXPECT_EQ(early, 0);
    }

    const ExecutorPtr strand = NewStrand();
    std::atomic<bool> release{false}, blocking{false};
    strand->Post([&] {
        blocking = true;
        WaitFor([&] { return release.load(); });
    });
    ASSERT_TRUE(WaitFor([&] { return blocking.load(); }));
    std::mutex mutex;
    std::vector<std::string> order;
    auto record = [&](const char* name) {
        return [&, name] {
            std::lock_guard lock(mutex);
            order.push_back(name);
        };
    };
    strand->Post(record("posted first"));
    strand->PostAt(record("due long ago"), Clock::now() - 1h);
    strand->PostAt(record("due soon"), Clock::now() + 1ms);
    release = true;
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(mutex);
        return order.size() == 3;
    }));
    EXPECT_EQ(order, (std::vector<std::string>{"posted first", "due long ago", "due soon"}));

    Tracked::Record tracked;
    std::atomic<bool> ranLater{false};
    strand->PostAt([held = RefPtr<Tracked>(new Tracked(tracked)), &ranLater] { ranLater = true; },
                   Clock::now() + 100ms);
    strand->DiscardQueued();
    EXPECT_TRUE(tracked.destroyed);
    strand->Close();
    EXPECT_FALSE(strand->PostAt([&ranLater] { ranLater = true; }, Clock::now()));
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(ranLater);
}

TEST(CpuExecutor, DiscardReleasesQueuedWorkWithoutRunningItAndReopens)
{
    struct Case {
        const char* name;
        ExecutorPtr executor;
        bool busy; // hold the strand so that even a zero-delay piece is still queued
    };
    const std::vector<Case> cases = {
        {"CPU executor", zorcore::CreateCPUBoundExecutor(), false},
        {"strand", NewStrand(), false},
        {"busy strand", NewStrand(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tracked::Record record;
        std::atomic<bool> ran{false};
        std::atomic<bool> release{false}, blocking{false};
        if (c.busy) {
            c.executor->Post([&] {
                blocking = true;
                WaitFor([&] { return release.load(); });
            });
            ASSERT_TRUE(WaitFor([&] { return blocking.load(); }));
        }
        {
            RefPtr<Tracked> object(new Tracked(record));
            if (c.busy)
                c.executor->Post([object, &ran] { ran = true; });
            c.executor->PostDelayed([object, &ran] { ran = true; }, 200);
            c.executor->PostDelayed([object, &ran] { ran = true; }, 1000);
            EXPECT_EQ(object->ReferenceCount(), c.busy ? 4 : 3);
            c.executor->Close();
            c.executor->DiscardQueued();
        }
        release = true;
        ASSERT_TRUE(WaitFor([&] { return record.destroyed.load(); }));
        std::this_thread::sleep_for(250ms);
        EXPECT_FALSE(ran);

        ASSERT_TRUE(c.executor->PostDelayed([&ran] { ran = true; }, 1));
        EXPECT_TRUE(WaitFor([&] { return ran.load(); }));
    }
}

TEST(CpuExecutor, CloseRefusesNewWorkAndStopsAffectOnlyTheirOwnExecutor)
{
    ExecutorPtr parent = zorcore::CreateCPUBoundExecutor();
    ExecutorPtr mine = zorcore::CreateSubExecutor(parent, 1);
    ExecutorPtr sibling = zorcore::CreateSubExecutor(parent, 1);
    std::atomic<int> siblingRan{0}, parentRan{0}, mineRan{0};
    mine->PostDelayed([&] { ++mineRan; }, 20);
    sibling->PostDelayed([&] { ++siblingRan; }, 20);
    parent->PostDelayed([&] { ++parentRan; }, 20);
    mine->Close();
    Tracked::Record record;
    EXPECT_FALSE(mine->PostDelayed([held = RefPtr<Tracked>(new Tracked(record))] {}, 0));
    EXPECT_TRUE(record.destroyed) << "refused work is released at once";
    EXPECT_FALSE(mine->Post(nullptr));
    mine->DiscardQueued();
    ASSERT_TRUE(WaitFor([&] { return siblingRan == 1 && parentRan == 1; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(mineRan, 0);
}

TEST(CpuExecutor, WorkSurvivesDroppingItsExecutor)
{
    std::atomic<int> ran{0};
    zorcore::CreateCPUBoundExecutor()->PostDelayed([&] { ++ran; }, 2);
    NewStrand()->Post([&] { ++ran; });
    EXPECT_TRUE(WaitFor([&] { return ran == 2; }));
}

// The host's control-surface timer: every tick makes a new CPU executor and strand and
// posts its successor there; stop is Close + DiscardQueued on the latest strand.
TEST(CpuExecutor, PerTickExecutorsNeitherLeakThreadsNorLeaveStaleTicks)
{
    // Ticks hold the host, as the real ones hold a counted pointer to it. A tick already
    // running at a stop may finish after a restart: the generation keeps it from re-arming.
    struct Host : std::enable_shared_from_this<Host> {
        std::mutex mutex;
        ExecutorPtr current;
        bool running = false;
        int generation = 0;
        std::atomic<int> ticks{0};
        std::atomic<int> concurrent{0}, overlaps{0};

        void ArmLocked()
        {
            current = NewStrand();
            current->PostDelayed([self = shared_from_this(), gen = generation] { self->Tick(gen); }, 1);
        }
        void Tick(int gen)
        {
            if (concurrent.fetch_add(1) != 0)
                ++overlaps;
            ++ticks;
            concurrent.fetch_sub(1);
            std::lock_guard lock(mutex);
            if (running && gen == generation)
                ArmLocked();
        }
        void Start()
        {
            std::lock_guard lock(mutex);
            running = true;
            ++generation;
            ArmLocked();
        }
        void Stop()
        {
            std::lock_guard lock(mutex);
            running = false;
            current->Close();
            current->DiscardQueued();
        }
    };
    auto host = std::make_shared<Host>();
    std::weak_ptr<Host> watch = host;

    NewStrand()->Post([] {}); // the pool exists before counting threads
    const int threadsBefore = ThreadCount();
    for (int round = 0; round < 3; ++round) {
        const int start = host->ticks;
        host->Start();
        ASSERT_TRUE(WaitFor([&] { return host->ticks >= start + 100; }));
        host->Stop();
    }
    EXPECT_EQ(host->overlaps, 0);
    host.reset();
    // A chain still ticking would keep the host alive for ever.
    EXPECT_TRUE(WaitFor([&] { return watch.expired(); })) << "ticks kept coming after the stop";
    EXPECT_EQ(ThreadCount(), threadsBefore);
}

TEST(CpuExecutor, ManyExecutorsCreatedAndDroppedQuicklyAddNoThreads)
{
    NewStrand()->Post([] {});
    const int threadsBefore = ThreadCount();
    std::atomic<int> ran{0};
    constexpr int kExecutors = 5000;
    for (int i = 0; i < kExecutors; ++i) {
        ExecutorPtr strand = NewStrand();
        strand->PostDelayed([&] { ++ran; }, static_cast<std::uint32_t>(i % 3));
    }
    ASSERT_TRUE(WaitFor([&] { return ran == kExecutors; }));
    EXPECT_EQ(ThreadCount(), threadsBefore);
}

TEST(CpuExecutor, AThrowingPieceLeavesThePoolWorking)
{
    ExecutorPtr strand = NewStrand();
    std::atomic<bool> after{false};
    strand->Post([] { throw std::runtime_error("hook failed"); });
    strand->PostDelayed([&] { after = true; }, 1);
    EXPECT_TRUE(WaitFor([&] { return after.load(); }));
}

TEST(CpuExecutor, SubExecutorArguments)
{
    EXPECT_EQ(zorcore::CreateSubExecutor(nullptr, 1), nullptr);
    EXPECT_EQ(zorcore::CreateSubExecutor(zorcore::CreateCPUBoundExecutor(), 0), nullptr);

    // A limit above one caps the pieces running at once.
    ExecutorPtr limited = zorcore::CreateSubExecutor(zorcore::CreateCPUBoundExecutor(), 2);
    ASSERT_TRUE(limited);
    std::atomic<int> concurrent{0}, peak{0}, ran{0};
    for (int i = 0; i < 40; ++i)
        limited->Post([&] {
            const int now = ++concurrent;
            int seen = peak.load();
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(1ms);
            --concurrent;
            ++ran;
        });
    ASSERT_TRUE(WaitFor([&] { return ran == 40; }));
    EXPECT_LE(peak, 2);

    // A sub-executor of a loop adaptor runs on that loop's thread.
    auto loop = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    auto sub = zorcore::CreateSubExecutor(loop, 1);
    ASSERT_TRUE(sub);
    std::thread::id ranOn;
    sub->Post([&] { ranOn = std::this_thread::get_id(); });
    ASSERT_TRUE(PumpUntil([&] { return ranOn != std::thread::id(); }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// Process exit with work queued on the pool, work running on it and a loop with pending
// ticks must end cleanly.
TEST(CpuExecutorDeathTest, ExitWithWorkPendingIsClean)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static Tracked::Record record;
            auto strand = NewStrand();
            std::atomic<bool> started{false};
            strand->Post([&started] {
                started = true;
                std::this_thread::sleep_for(50ms);
            });
            strand->PostDelayed([held = RefPtr<Tracked>(new Tracked(record))] {}, 60000);
            zorcore::CreateCPUBoundExecutor()->PostDelayed([] {}, 60000);
            zorcore::AdaptCurrentEventLoopAsExecutor(true)->PostDelayed([held = RefPtr<Tracked>(new Tracked(record))] {}, 60000);
            WaitFor([&] { return started.load(); });
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");
}

// The pool's timed wake-ups wait on one thread at a time: a piece that holds its thread for
// long must not hold up another executor's due work, whether that work was waiting already
// when the piece started or was posted while it runs.
TEST(CpuExecutor, ALongTimedPieceDoesNotHoldUpOtherTimedWork)
{
    for (const bool postedDuring : {false, true}) {
        SCOPED_TRACE(postedDuring ? "posted while the long piece runs" : "waiting when it starts");
        ExecutorPtr busy = NewStrand();
        ExecutorPtr other = NewStrand();
        std::atomic<bool> release{false}, started{false}, finished{false}, otherRan{false};
        busy->PostDelayed(
            [&] {
                started = true;
                WaitFor([&] { return release.load(); });
                finished = true;
            },
            1);
        if (!postedDuring)
            other->PostDelayed([&] { otherRan = true; }, 30);
        ASSERT_TRUE(WaitFor([&] { return started.load(); }));
        if (postedDuring)
            other->PostDelayed([&] { otherRan = true; }, 5);
        EXPECT_TRUE(WaitFor([&] { return otherRan.load(); }));
        release = true;
        ASSERT_TRUE(WaitFor([&] { return finished.load(); })); // the piece uses this scope's flags
    }
}

// A strand piece that posts to its own strand: the follow-ups run after it, in order, and a
// discard while it runs takes them too.
TEST(Strand, PostsFromItsOwnRunningPieceRunAfterItAndAreDiscardedWithTheRest)
{
    ExecutorPtr strand = NewStrand();
    std::vector<int> order; // strand pieces only
    std::atomic<bool> done{false};
    strand->Post([&] {
        strand->PostDelayed([&] { order.push_back(3); done = true; }, 2);
        strand->Post([&] { order.push_back(2); });
        order.push_back(1);
    });
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    Tracked::Record record;
    std::atomic<bool> ran{false}, posted{false}, release{false};
    strand->Post([&, held = RefPtr<Tracked>(new Tracked(record))] {
        strand->PostDelayed([held, &ran] { ran = true; }, 5);
        posted = true;
        WaitFor([&] { return release.load(); });
    });
    ASSERT_TRUE(WaitFor([&] { return posted.load(); }));
    strand->Close();
    strand->DiscardQueued();
    release = true;
    EXPECT_TRUE(WaitFor([&] { return record.destroyed.load(); }));
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(ran);
}

#include "ExecutorTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace executortest;
using zorcore::EventLoop;
using zorcore::RefPtr;

namespace {

// Each test gets a thread of its own, hence a loop of its own.
void OnFreshThread(const std::function<void()>& body)
{
    std::thread(body).join();
}

} // namespace

TEST(EventLoopExecutor, DelayedPostsRunOnceOnTheLoopThreadInDueOrderAndNotEarly)
{
    OnFreshThread([] {
        auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
        ASSERT_TRUE(executor);
        struct Case {
            std::string name;
            std::uint32_t delayMs;
        };
        // Equal delays keep posting order; shorter delays overtake longer ones.
        const std::vector<Case> cases = {{"30", 30}, {"10a", 10}, {"20", 20}, {"0", 0}, {"10b", 10}, {"10c", 10}};
        std::vector<std::string> order;
        std::vector<bool> early;
        const auto self = std::this_thread::get_id();
        bool wrongThread = false;
        for (const Case& c : cases) {
            const auto posted = Clock::now();
            ASSERT_TRUE(executor->PostDelayed(
                [&, c, posted] {
                    order.push_back(c.name);
                    early.push_back(Clock::now() - posted < std::chrono::milliseconds(c.delayMs));
                    wrongThread |= std::this_thread::get_id() != self;
                },
                c.delayMs));
        }
        ASSERT_TRUE(PumpUntil([&] { return order.size() == cases.size(); }));
        EventLoop::Current().RunFor(50ms); // nothing runs twice
        EXPECT_EQ(order, (std::vector<std::string>{"0", "10a", "10b", "10c", "20", "30"}));
        EXPECT_EQ(early, std::vector<bool>(cases.size(), false));
        EXPECT_FALSE(wrongThread);
    });
}

// The loop keeps whole milliseconds: a due time is rounded up, never run before it.
TEST(EventLoopExecutor, PostAtRunsNotBeforeItsDueAndAPastDueBehindEarlierWork)
{
    OnFreshThread([] {
        auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
        std::vector<std::string> order;
        bool early = false;
        const auto due = Clock::now() + 2300us;
        ASSERT_TRUE(executor->PostAt(
            [&, due] {
                early = Clock::now() < due;
                order.push_back("due soon");
            },
            due));
        executor->Post([&] { order.push_back("posted first"); });
        executor->PostAt([&] { order.push_back("due long ago"); }, Clock::now() - 1h);
        ASSERT_TRUE(PumpUntil([&] { return order.size() == 3; }));
        EXPECT_EQ(order, (std::vector<std::string>{"posted first", "due long ago", "due soon"}));
        EXPECT_FALSE(early);
    });
}

TEST(EventLoopExecutor, WorkPostedFromOtherThreadsRunsOnTheLoopThread)
{
    OnFreshThread([] {
        auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
        const auto self = std::this_thread::get_id();
        constexpr int kThreads = 4;
        constexpr int kPosts = 200;
        int ran = 0; // loop thread only: TSan flags any piece that runs elsewhere
        std::atomic<int> wrongThread{0};
        std::vector<std::thread> posters;
        for (int t = 0; t < kThreads; ++t)
            posters.emplace_back([&, t] {
                for (int i = 0; i < kPosts; ++i)
                    executor->PostDelayed(
                        [&] {
                            ++ran;
                            if (std::this_thread::get_id() != self)
                                ++wrongThread;
                        },
                        static_cast<std::uint32_t>((i + t) % 3));
            });
        ASSERT_TRUE(PumpUntil([&] { return ran == kThreads * kPosts; }));
        for (auto& poster : posters)
            poster.join();
        EXPECT_EQ(wrongThread.load(), 0);
    });
}

TEST(EventLoopExecutor, DiscardReleasesQueuedWorkWithoutRunningItAndReopens)
{
    OnFreshThread([] {
        auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
        Tracked::Record soon, later;
        bool ran = false;
        {
            RefPtr<Tracked> a(new Tracked(soon)), b(new Tracked(later));
            executor->PostDelayed([a, &ran] { ran = true; }, 0);
            executor->PostDelayed([b, &ran] { ran = true; }, 20);
            EXPECT_EQ(a->ReferenceCount(), 2);
        }
        executor->Close();
        executor->DiscardQueued();
        // On the loop's own thread the pieces are released at once.
        EXPECT_TRUE(soon.destroyed);
        EXPECT_TRUE(later.destroyed);
        EventLoop::Current().RunFor(40ms);
        EXPECT_FALSE(ran);

        // Reopened: a new post is accepted and runs.
        ASSERT_TRUE(executor->PostDelayed([&ran] { ran = true; }, 1));
        EXPECT_TRUE(PumpUntil([&] { return ran; }));
    });
}

TEST(EventLoopExecutor, DiscardFromAnotherThreadReleasesOnTheLoopThread)
{
    OnFreshThread([] {
        auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
        Tracked::Record record;
        bool ran = false;
        executor->PostDelayed([held = RefPtr<Tracked>(new Tracked(record)), &ran] { ran = true; }, 5);
        std::thread([&] { executor->DiscardQueued(); }).join();
        ASSERT_TRUE(PumpUntil([&] { return record.destroyed.load(); }));
        EXPECT_FALSE(ran);
        std::lock_guard lock(record.mutex);
        EXPECT_EQ(record.destroyedOn, std::this_thread::get_id());
    });
}

TEST(EventLoopExecutor, CloseRefusesAndReleasesNewWorkButQueuedWorkStillRuns)
{
    OnFreshThread([] {
        auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
        bool queuedRan = false, refusedRan = false;
        executor->PostDelayed([&] { queuedRan = true; }, 1);
        executor->Close();
        Tracked::Record record;
        EXPECT_FALSE(executor->PostDelayed([held = RefPtr<Tracked>(new Tracked(record)), &refusedRan] { refusedRan = true; }, 0));
        EXPECT_TRUE(record.destroyed);
        EXPECT_FALSE(executor->Post(nullptr));
        EXPECT_TRUE(PumpUntil([&] { return queuedRan; }));
        EventLoop::Current().RunFor(10ms);
        EXPECT_FALSE(refusedRan);
    });
}

TEST(EventLoopExecutor, DiscardLeavesOtherAdaptorsOfTheSameLoopAlone)
{
    OnFreshThread([] {
        auto mine = zorcore::AdaptCurrentEventLoopAsExecutor(true);
        auto other = zorcore::AdaptCurrentEventLoopAsExecutor(true);
        auto sub = zorcore::CreateSubExecutor(other, 1); // same loop, own stop state
        ASSERT_TRUE(sub);
        int mineRan = 0, otherRan = 0;
        for (int i = 0; i < 3; ++i) {
            mine->PostDelayed([&] { ++mineRan; }, static_cast<std::uint32_t>(i));
            other->PostDelayed([&] { ++otherRan; }, static_cast<std::uint32_t>(i));
            sub->PostDelayed([&] { ++otherRan; }, static_cast<std::uint32_t>(i));
        }
        mine->Close();
        mine->DiscardQueued();
        ASSERT_TRUE(PumpUntil([&] { return otherRan == 6; }));
        EventLoop::Current().RunFor(10ms);
        EXPECT_EQ(mineRan, 0);
    });
}

// The host's update timer: a tick re-arms itself at its end. A quick stop and restart must
// leave exactly one chain, never a stale tick of the old one.
TEST(EventLoopExecutor, StopAndRestartNeverLeavesAStaleTick)
{
    OnFreshThread([] {
        auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
        int generation = 0;
        std::vector<int> ticks;
        std::function<void(int)> arm = [&](int gen) {
            executor->PostDelayed(
                [&, gen] {
                    ticks.push_back(gen);
                    if (gen == generation)
                        arm(gen);
                },
                2);
        };
        for (int round = 1; round <= 5; ++round) {
            generation = round;
            arm(round);
            ASSERT_TRUE(PumpUntil([&] { return ticks.size() >= 3u * static_cast<unsigned>(round); }));
            executor->Close();
            executor->DiscardQueued();
        }
        EventLoop::Current().RunFor(20ms);
        for (std::size_t i = 1; i < ticks.size(); ++i)
            EXPECT_LE(ticks[i - 1], ticks[i]) << "a tick of an older chain ran after a restart";
        const std::size_t count = ticks.size();
        EventLoop::Current().RunFor(20ms);
        EXPECT_EQ(ticks.size(), count);
    });
}

TEST(EventLoopExecutor, AnAdaptorOutlivesItsThreadAndItsWorkIsReleasedWhenTheThreadEnds)
{
    Tracked::Record record;
    std::atomic<bool> ran{false};
    zorcore::ExecutorPtr orphan;
    std::thread::id loopThread;
    std::thread([&] {
        loopThread = std::this_thread::get_id();
        orphan = zorcore::AdaptCurrentEventLoopAsExecutor(true);
        orphan->PostDelayed([held = RefPtr<Tracked>(new Tracked(record)), &ran] { ran = true; }, 10000);
        orphan->Post([&ran] { ran = true; });
    }).join();
    EXPECT_TRUE(record.destroyed);
    EXPECT_FALSE(ran);
    {
        std::lock_guard lock(record.mutex);
        EXPECT_EQ(record.destroyedOn, loopThread);
    }
    // A dead loop refuses work and its adaptor stays usable and destructible anywhere.
    Tracked::Record refused;
    EXPECT_FALSE(orphan->PostDelayed([held = RefPtr<Tracked>(new Tracked(refused))] {}, 0));
    EXPECT_TRUE(refused.destroyed);
    orphan->Close();
    orphan->DiscardQueued();
    orphan.reset();
}

TEST(EventLoopExecutor, WorkPostedThroughADroppedAdaptorStillRuns)
{
    OnFreshThread([] {
        bool ran = false;
        zorcore::AdaptCurrentEventLoopAsExecutor(true)->PostDelayed([&] { ran = true; }, 1);
        EXPECT_TRUE(PumpUntil([&] { return ran; }));
    });
}

// Modal dialogs pump the loop from inside a piece of work: timers keep ticking there.
TEST(EventLoopExecutor, NestedPumpingFromInsideWorkRunsTimersAndPosts)
{
    OnFreshThread([] {
        auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
        int innerRan = 0;
        bool modalDone = false;
        executor->Post([&] {
            executor->Post([&] { ++innerRan; });
            executor->PostDelayed([&] { ++innerRan; }, 5);
            const auto deadline = Clock::now() + 5s;
            while (innerRan < 2 && Clock::now() < deadline) {
                EventLoop::Current().Poll();
                EventLoop::Current().RunOneFor(2ms);
            }
            modalDone = true;
        });
        ASSERT_TRUE(PumpUntil([&] { return modalDone; }));
        EXPECT_EQ(innerRan, 2);
    });
}

TEST(EventLoopExecutor, PollRunsOnlyWhatIsReadyAndReturnsWithSelfRepostingWork)
{
    OnFreshThread([] {
        auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
        int runs = 0;
        std::function<void()> again = [&] {
            ++runs;
            executor->Post(again);
        };
        executor->Post(again);
        executor->Post([&] { ++runs; });
        EXPECT_EQ(EventLoop::Current().Poll(), 2u);
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(EventLoop::Current().Poll(), 1u);
        executor->Close();
        executor->DiscardQueued();
    });
}

TEST(EventLoopExecutor, AThrowingPieceDoesNotStopTheLoop)
{
    OnFreshThread([] {
        auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
        Tracked::Record record;
        bool after = false;
        executor->Post([held = RefPtr<Tracked>(new Tracked(record))] { throw std::runtime_error("hook failed"); });
        executor->PostDelayed([&] { after = true; }, 1);
        EXPECT_TRUE(PumpUntil([&] { return after; }));
        EXPECT_TRUE(record.destroyed);
    });
}

TEST(EventLoop, AdaptingWithoutCreatingNeedsAnExistingLoop)
{
    OnFreshThread([] {
        EXPECT_EQ(zorcore::AdaptCurrentEventLoopAsExecutor(false), nullptr);
        EXPECT_NE(zorcore::AdaptCurrentEventLoopAsExecutor(true), nullptr);
        EXPECT_NE(zorcore::AdaptCurrentEventLoopAsExecutor(false), nullptr);
    });
}

TEST(EventLoop, QuitFromAnotherThreadEndsRunUntilQuitAndRunFor)
{
    OnFreshThread([] {
        EventLoop& loop = EventLoop::Current();
        auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
        std::atomic<bool> running{false};
        executor->Post([&] { running = true; });
        std::thread quitter([&] {
            WaitFor([&] { return running.load(); });
            loop.Quit();
        });
        loop.RunUntilQuit();
        quitter.join();
        EXPECT_TRUE(running);

        // RunFor counts the pieces it ran and ends early on Quit.
        int ran = 0;
        executor->Post([&] { ++ran; });
        executor->PostDelayed([&] { ++ran; }, 1);
        executor->PostDelayed([&] { loop.Quit(); }, 5);
        EXPECT_EQ(loop.RunFor(std::chrono::minutes(10)), 3u);
        EXPECT_EQ(ran, 2);
        // A Quit while no run is active ends the next run at once.
        loop.Quit();
        EXPECT_EQ(loop.RunFor(std::chrono::minutes(10)), 0u);
        // RunOneFor gives up after its timeout when nothing is due.
        EXPECT_EQ(loop.RunOneFor(1ms), 0u);
    });
}

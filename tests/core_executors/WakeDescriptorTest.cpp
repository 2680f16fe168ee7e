// The application's own loop in charge: a plain poll() loop on the wake descriptor, with the
// next deadline as its timeout, runs posted and delayed work and watched descriptors.
#include <zorcore/DescriptorWatch.h>
#include <zorcore/Executor.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using zorcore::EventLoop;

namespace {

// Each case on a thread of its own, so its loop (and its wake descriptor) is new.
void OnFreshThread(const std::function<void()>& body)
{
    std::thread thread(body);
    thread.join();
}

bool Readable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

// The application's loop: waits on the descriptor (the deadline as timeout) and dispatches,
// until done() or a generous bound of rounds; how many times it woke.
int RunApplicationLoop(const std::function<bool()>& done)
{
    EventLoop& loop = EventLoop::Current();
    const int fd = loop.GetWakeDescriptor();
    int wakes = 0;
    for (int round = 0; round < 2000 && !done(); ++round) {
        const int timeout = loop.NextTimeoutMs();
        Readable(fd, timeout < 0 || timeout > 50 ? 50 : timeout);
        ++wakes;
        loop.Dispatch();
    }
    return wakes;
}

TEST(WakeDescriptor, PostsFromOtherThreadsAndDelayedPostsRunFromTheApplicationsLoopInOrder)
{
    OnFreshThread([] {
        EventLoop& loop = EventLoop::Current();
        const int fd = loop.GetWakeDescriptor();
        ASSERT_GE(fd, 0);
        EXPECT_EQ(loop.GetWakeDescriptor(), fd);
        // Idle: nothing due, nothing readable.
        EXPECT_FALSE(loop.NextDeadline());
        EXPECT_EQ(loop.NextTimeoutMs(), -1);
        EXPECT_FALSE(Readable(fd, 20));

        auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
        std::vector<int> order;
        std::thread poster([&] {
            for (int i = 0; i < 3; ++i)
                executor->Post([&order, i] { order.push_back(i); });
        });
        poster.join();
        EXPECT_TRUE(Readable(fd, 5000));
        EXPECT_EQ(loop.NextTimeoutMs(), 0);
        EXPECT_EQ(loop.Dispatch(), 3u);
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
        EXPECT_FALSE(Readable(fd, 0));

        // A delayed post wakes the descriptor when it falls due, and only then.
        executor->PostDelayed([&order] { order.push_back(10); }, 30);
        ASSERT_TRUE(loop.NextDeadline());
        EXPECT_GT(loop.NextTimeoutMs(), 0);
        EXPECT_TRUE(Readable(fd, 5000));
        loop.Dispatch();
        EXPECT_EQ(order.back(), 10);
        EXPECT_FALSE(loop.NextDeadline());
        EXPECT_FALSE(Readable(fd, 0));

        // One posted from another thread with an earlier deadline than the one armed is heard
        // at its own time, and the later one still waits.
        executor->PostDelayed([&order] { order.push_back(30); }, 60000);
        std::thread early([&] { executor->PostDelayed([&order] { order.push_back(20); }, 20); });
        early.join();
        EXPECT_TRUE(Readable(fd, 5000));
        loop.Dispatch();
        EXPECT_EQ(order.back(), 20);
        ASSERT_TRUE(loop.NextDeadline());
        EXPECT_GT(loop.NextTimeoutMs(), 50000);
        // Discarded work takes its deadline with it.
        executor->DiscardQueued();
        loop.Dispatch();
        EXPECT_FALSE(loop.NextDeadline());
        executor->Close();
    });
}

TEST(WakeDescriptor, AWatchedDescriptorWakesItAndWorkThatKeepsPostingLetsTheApplicationIn)
{
    OnFreshThread([] {
        EventLoop& loop = EventLoop::Current();
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
        int heard = 0;
        // Watched before the descriptor exists: it joins the set when that is made.
        zorcore::DescriptorWatch watch(fds[0], [&] {
            char buffer[16];
            while (::read(fds[0], buffer, sizeof buffer) > 0)
                ++heard;
        });
        const int fd = loop.GetWakeDescriptor();
        EXPECT_FALSE(Readable(fd, 10));
        ASSERT_EQ(::write(fds[1], "x", 1), 1);
        EXPECT_GT(RunApplicationLoop([&] { return heard == 1; }), 0);
        EXPECT_EQ(heard, 1);
        EXPECT_FALSE(Readable(fd, 10)); // read, so quiet again

        // A second watch, made after the descriptor, is heard as well.
        int other[2];
        ASSERT_EQ(::pipe2(other, O_NONBLOCK | O_CLOEXEC), 0);
        bool otherHeard = false;
        {
            zorcore::DescriptorWatch second(other[0], [&] {
                char c;
                while (::read(other[0], &c, 1) > 0)
                    otherHeard = true;
            });
            ASSERT_EQ(::write(other[1], "y", 1), 1);
            RunApplicationLoop([&] { return otherHeard; });
            EXPECT_TRUE(otherHeard);
        }
        // An unwatched descriptor no longer wakes the loop.
        ASSERT_EQ(::write(other[1], "z", 1), 1);
        EXPECT_FALSE(Readable(fd, 10));

        // Work that posts itself again each time it runs: each Dispatch ends, and the
        // descriptor stays readable for the next round.
        auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
        std::atomic<int> runs{0};
        std::function<void()> again = [&] {
            ++runs;
            executor->Post(again);
        };
        executor->Post(again);
        for (int round = 0; round < 3; ++round) {
            EXPECT_TRUE(Readable(fd, 5000));
            EXPECT_GT(loop.Dispatch(), 0u);
        }
        EXPECT_GE(runs.load(), 3);
        executor->Close();
        executor->DiscardQueued();
        loop.Dispatch();
        for (int f : {fds[0], fds[1], other[0], other[1]})
            ::close(f);
    });
}

} // namespace

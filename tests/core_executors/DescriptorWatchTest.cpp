#include <zorcore/DescriptorWatch.h>
#include <zorcore/Executor.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

using zorcore::DescriptorWatch;
using zorcore::EventLoop;

namespace {

// A pipe whose read end the loop watches.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0); }
    ~Pipe()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void Write() { EXPECT_EQ(::write(fds[1], "x", 1), 1); }
    int Drain()
    {
        char buffer[64];
        int total = 0;
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            total += static_cast<int>(n);
        return total;
    }
};

void RunUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 400 && !done(); ++i)
        EventLoop::Current().RunOneFor(std::chrono::milliseconds(5));
}

} // namespace

TEST(DescriptorWatch, CallsOnTheLoopForEachReadinessUntilDestroyedAndLeavesTheDescriptorOpen)
{
    std::thread([] {
        Pipe pipe;
        int calls = 0;
        int bytes = 0;
        auto watch = std::make_unique<DescriptorWatch>(pipe.fds[0], [&] {
            ++calls;
            bytes += pipe.Drain();
        });
        ASSERT_TRUE(watch->IsWatching());
        EventLoop::Current().Poll();
        EXPECT_EQ(calls, 0); // nothing to read yet

        pipe.Write();
        // A wake-up for the descriptor counts as work: the wait ends for it.
        RunUntil([&] { return bytes == 1; });
        EXPECT_EQ(bytes, 1);
        pipe.Write();
        pipe.Write();
        RunUntil([&] { return bytes == 3; });
        EXPECT_EQ(bytes, 3);

        watch.reset();
        const int before = calls;
        pipe.Write();
        EventLoop::Current().RunFor(std::chrono::milliseconds(20));
        EXPECT_EQ(calls, before);
        EXPECT_EQ(pipe.Drain(), 1); // still open, still ours
    }).join();
}

TEST(DescriptorWatch, TheCallMayEndItsOwnWatchAndABadDescriptorIsNotWatched)
{
    std::thread([] {
        Pipe pipe;
        std::unique_ptr<DescriptorWatch> watch;
        int calls = 0;
        watch = std::make_unique<DescriptorWatch>(pipe.fds[0], [&] {
            ++calls;
            pipe.Drain();
            watch.reset();
        });
        pipe.Write();
        RunUntil([&] { return calls == 1; });
        pipe.Write();
        EventLoop::Current().RunFor(std::chrono::milliseconds(20));
        EXPECT_EQ(calls, 1);

        DescriptorWatch bad(-1, [] {});
        EXPECT_FALSE(bad.IsWatching());
    }).join();
}

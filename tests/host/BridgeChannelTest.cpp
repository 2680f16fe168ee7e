// The channel between the host and a bridge process, both ends in this process over a socket
// pair: messages in pieces from several threads at once, calls made in the course of a call,
// and a peer that sends what no channel would.

#include "BridgeChannel.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace csh = zorcontrolsurfacehost;

namespace {

constexpr std::uint32_t kEcho = 1;   // answers the body's size and sum
constexpr std::uint32_t kAskBack = 2; // asks the caller's side kWhoAmI, answers its answer
constexpr std::uint32_t kWhoAmI = 3;  // answers a number for the serving thread
constexpr std::uint32_t kSlowTick = 4; // a post on a lane of its own that takes 200 ms
constexpr std::uint32_t kAfterTicks = 5; // waits for the own lanes, answers whether the tick ended

std::uint64_t Sum(const std::vector<std::uint8_t>& bytes, std::size_t from = 0)
{
    return std::accumulate(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), std::uint64_t{0});
}

struct Closed {
    std::mutex mutex;
    std::condition_variable cv;
    std::string reason;
    bool told = false;
    csh::BridgeChannel::ClosedHandler Handler()
    {
        return [this](const std::string& why) {
            std::lock_guard lock(mutex);
            reason = why;
            told = true;
            cv.notify_all();
        };
    }
    std::string Wait()
    {
        std::unique_lock lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return told; });
        return told ? reason : "(not closed)";
    }
};

std::atomic<int> gThreadTag{0};
thread_local const int tThreadTag = ++gThreadTag;

class BridgeChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
        host = std::make_unique<csh::BridgeChannel>(
            fds[0], [this](std::uint32_t op, csh::WireReader& in, csh::WireWriter& out) { Serve(*host, op, in, out); },
            hostClosed.Handler());
        bridge = std::make_unique<csh::BridgeChannel>(
            fds[1], [this](std::uint32_t op, csh::WireReader& in, csh::WireWriter& out) { Serve(*bridge, op, in, out); },
            bridgeClosed.Handler());
        host->Start();
        bridge->Start();
    }
    void TearDown() override
    {
        bridge.reset();
        host.reset();
    }

    void Serve(csh::BridgeChannel& self, std::uint32_t op, csh::WireReader& in, csh::WireWriter& out)
    {
        if (op == kEcho) {
            std::vector<std::uint8_t> body(in.Remaining());
            for (auto& byte : body)
                byte = in.U8();
            out.U64(body.size());
            out.U64(Sum(body));
        } else if (op == kAskBack) {
            std::vector<std::uint8_t> reply;
            if (!self.Call(kWhoAmI, csh::WireWriter(), reply, 1000))
                throw std::runtime_error("the caller did not answer");
            csh::WireReader answer(reply);
            (void)answer.U8();
            out.I32(answer.I32());
        } else if (op == kWhoAmI) {
            out.I32(tThreadTag);
        } else if (op == kSlowTick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            tickEnded = true;
        } else if (op == kAfterTicks) {
            self.WaitForOpLanes(2000);
            out.U8(tickEnded ? 1 : 0);
        }
    }

    std::atomic<bool> tickEnded{false};
    Closed hostClosed, bridgeClosed;
    std::unique_ptr<csh::BridgeChannel> host, bridge;
};

// Bodies of several pieces from four threads at once, mixed with one-piece calls: each
// arrives whole and unmixed.
TEST_F(BridgeChannelTest, MessagesInPiecesFromSeveralThreadsArriveWhole)
{
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 12; ++i) {
                const std::size_t size = i % 3 == 0 ? 17 : 3 * csh::BridgeChannel::kFragmentSize + 1000 * t + i;
                csh::WireWriter args;
                for (std::size_t b = 0; b < size; ++b)
                    args.U8(static_cast<std::uint8_t>(b * (t + 1) + i));
                std::vector<std::uint8_t> reply;
                if (!host->Call(kEcho, args, reply, 5000)) {
                    ++wrong;
                    return;
                }
                csh::WireReader answer(reply);
                if (answer.U8() != 1 || answer.U64() != size || answer.U64() != Sum(args.Bytes()))
                    ++wrong;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(host->IsOpen());
}

// A call the other side makes while serving one is served on the thread that waits for it.
TEST_F(BridgeChannelTest, ACallInTheCourseOfACallIsServedOnTheWaitingThread)
{
    for (int i = 0; i < 50; ++i) {
        std::vector<std::uint8_t> reply;
        ASSERT_TRUE(host->Call(kAskBack, csh::WireWriter(), reply, 1000));
        csh::WireReader answer(reply);
        EXPECT_EQ(answer.U8(), 1);
        EXPECT_EQ(answer.I32(), tThreadTag);
    }
}

// A post on a lane of its own, sent before a call from another thread, has ended when the
// call waits for those lanes (a worker tick before a disconnect).
TEST_F(BridgeChannelTest, ACallCanWaitForPostsOnLanesOfTheirOwn)
{
    std::thread ticker([&] { EXPECT_TRUE(host->Post(kSlowTick, csh::WireWriter(), false, true, 1000)); });
    ticker.join();
    std::vector<std::uint8_t> reply;
    ASSERT_TRUE(host->Call(kAfterTicks, csh::WireWriter(), reply, 3000));
    csh::WireReader answer(reply);
    EXPECT_EQ(answer.U8(), 1);
    EXPECT_EQ(answer.U8(), 1) << "the slow post had ended";
}

// A raw peer: what it sends closes the channel with a reason, and the waiting caller fails
// at once rather than at its time limit.
struct HostilePacket {
    const char* name;
    std::size_t packets;  // how many
    std::size_t size;     // bytes each, the header included
    bool morePieces;      // every packet says more follows
    bool lanePerPacket;   // each packet from another sending thread
    const char* reason;
    bool threadPerOp = false; // each a post of another operation asking for a thread of its own
};

class HostilePeerTest : public ::testing::TestWithParam<HostilePacket> {};

TEST_P(HostilePeerTest, ClosesTheChannelWithAReason)
{
    const HostilePacket& c = GetParam();
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
    Closed closed;
    csh::BridgeChannel channel(
        fds[0], [](std::uint32_t, csh::WireReader&, csh::WireWriter&) {}, closed.Handler());
    channel.Start();
    std::thread peer([&] {
        std::vector<std::uint8_t> packet(c.size, 0);
        packet[0] = 1; // a request
        for (std::size_t i = 0; i < c.packets; ++i) {
            if (packet.size() >= 26) {
                const std::uint32_t lane = c.lanePerPacket ? static_cast<std::uint32_t>(i + 1) : 1;
                std::memcpy(&packet[21], &lane, sizeof lane);
                packet[25] = c.morePieces ? 1 : 0;
                if (c.threadPerOp) {
                    const std::uint32_t op = static_cast<std::uint32_t>(i + 100);
                    std::memcpy(&packet[1], &op, sizeof op);
                    packet[25] = 4;
                }
            }
            if (::send(fds[1], packet.data(), packet.size(), MSG_NOSIGNAL) < 0)
                break; // closed: done
        }
    });
    std::vector<std::uint8_t> reply;
    EXPECT_FALSE(channel.Call(kEcho, csh::WireWriter(), reply, 0)) << "no limit: only the close ends it";
    EXPECT_EQ(closed.Wait(), c.reason);
    EXPECT_FALSE(channel.IsOpen());
    peer.join();
    ::close(fds[1]);
}

constexpr std::size_t kPiece = 26 + csh::BridgeChannel::kFragmentSize;
constexpr std::size_t kTooMany = csh::BridgeChannel::kMaxMessageSize / csh::BridgeChannel::kFragmentSize + 2;

INSTANTIATE_TEST_SUITE_P(
    Packets, HostilePeerTest,
    ::testing::Values(HostilePacket{"ShorterThanAHeader", 1, 7, false, false, "it sent a malformed message"},
                      HostilePacket{"OneEndlessMessage", kTooMany, kPiece, true, false, "it sent a message too large"},
                      HostilePacket{"UnfinishedMessagesOnManyLanes", kTooMany, kPiece, true, true,
                                    "it sent a message too large"},
                      HostilePacket{"AThreadForEveryOperation", 3000, 26, false, false,
                                    "it asked for more than 8 threads of their own", true}),
    [](const ::testing::TestParamInfo<HostilePacket>& info) { return std::string(info.param.name); });

} // namespace

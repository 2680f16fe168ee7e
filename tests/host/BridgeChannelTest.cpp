// The channel between the host and a bridge process, both ends in this process over a socket
// pair: messages in pieces from several threads at once, calls made in the course of a call,
// and a peer that sends what no channel would.

#include "BridgeChannel.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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
        }
    }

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

// A raw peer: what it sends closes the channel with a reason, and the waiting caller fails
// at once rather than at its time limit.
struct HostilePacket {
    const char* name;
    std::size_t packets;       // how many
    std::size_t size;          // bytes each, the header included
    bool morePieces;           // every packet says more follows
    std::size_t conversations; // spread over this many (0: sent on the channel's own socket)
    const char* reason;
};

// Opens a conversation as the other side would: one end of a new socket pair rides along a
// one-byte message on the channel's socket.
int OpenConversation(int channelFd)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    char byte = 'C';
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* rights = CMSG_FIRSTHDR(&message);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(rights), &ends[1], sizeof(int));
    const bool sent = ::sendmsg(channelFd, &message, MSG_NOSIGNAL) == 1;
    ::close(ends[1]);
    if (!sent) {
        ::close(ends[0]);
        return -1;
    }
    return ends[0];
}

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
    std::vector<int> opened;
    std::thread peer([&] {
        for (std::size_t i = 0; i < c.conversations; ++i) {
            const int fd = OpenConversation(fds[1]);
            if (fd < 0)
                return; // closed: done
            opened.push_back(fd);
        }
        std::vector<std::uint8_t> packet(std::max<std::size_t>(c.size, 1), 0);
        packet[0] = 1; // a request
        if (packet.size() >= 22)
            packet[21] = c.morePieces ? 1 : 0;
        for (std::size_t i = 0; i < c.packets; ++i) {
            const int to = opened.empty() ? fds[1] : opened[i % opened.size()];
            if (::send(to, packet.data(), packet.size(), MSG_NOSIGNAL) < 0)
                break; // closed: done
        }
    });
    std::vector<std::uint8_t> reply;
    EXPECT_FALSE(channel.Call(kEcho, csh::WireWriter(), reply, 0)) << "no limit: only the close ends it";
    EXPECT_EQ(closed.Wait(), c.reason);
    EXPECT_FALSE(channel.IsOpen());
    peer.join();
    for (int fd : opened)
        ::close(fd);
    ::close(fds[1]);
}

constexpr std::size_t kPiece = 22 + csh::BridgeChannel::kFragmentSize;
constexpr std::size_t kTooMany = csh::BridgeChannel::kMaxMessageSize / csh::BridgeChannel::kFragmentSize + 2;

INSTANTIATE_TEST_SUITE_P(
    Packets, HostilePeerTest,
    ::testing::Values(HostilePacket{"ShorterThanAHeader", 1, 7, false, 1, "it sent a malformed message"},
                      HostilePacket{"NotAConversation", 1, 30, false, 0, "it sent a malformed message"},
                      HostilePacket{"OneEndlessMessage", kTooMany, kPiece, true, 1, "it sent a message too large"},
                      HostilePacket{"UnfinishedMessagesInManyConversations", kTooMany, kPiece, true, 16,
                                    "it sent a message too large"},
                      HostilePacket{"AThreadForEveryConversation", 0, 0, false,
                                    csh::BridgeChannel::kMaxConversations + 1, "it opened more than 64 conversations"}),
    [](const ::testing::TestParamInfo<HostilePacket>& info) { return std::string(info.param.name); });

} // namespace

#include "BridgeChannel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#ifdef __SANITIZE_THREAD__
#include <sanitizer/tsan_interface.h>
#endif

namespace zorcontrolsurfacehost {

namespace {

// A message orders what its sender did before sending it before what its receiver does after
// reading it. With both ends in one process (tests), ThreadSanitizer cannot see that order
// through the socket, so it is told.
#ifdef __SANITIZE_THREAD__
char gSocketOrder;
void Sent()
{
    __tsan_release(&gSocketOrder);
}
void Received()
{
    __tsan_acquire(&gSocketOrder);
}
#else
void Sent() {}
void Received() {}
#endif

constexpr std::uint8_t kRequest = 1;
constexpr std::uint8_t kReply = 2;
// type, op, id, parent, flags
constexpr std::size_t kHeaderSize = 1 + 4 + 8 + 8 + 1;
constexpr std::uint8_t kMoreFollows = 1;
// The one message of the channel's own socket: a conversation's end rides along.
constexpr char kOpenConversation = 'C';

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kSpinTicks =
    std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(BridgeChannel::kSpinMicros)).count();

std::int64_t Now()
{
    return Clock::now().time_since_epoch().count();
}

// Whether this call follows the last within a spin window; records it.
bool InBurst(std::int64_t& last)
{
    const std::int64_t now = Now();
    const bool burst = now - last < kSpinTicks;
    last = now;
    return burst;
}

template <typename T>
void Put(std::uint8_t*& at, T value)
{
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
}

template <typename T>
T Take(const std::uint8_t*& at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

// Waits until fd can be read or written (events), at most until deadline when limited; false
// when the deadline passed.
bool WaitFor(int fd, short events, bool limited, Clock::time_point deadline)
{
    pollfd ready{fd, events, 0};
    for (;;) {
        timespec wait{};
        if (limited) {
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero())
                return false;
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait.tv_sec = static_cast<time_t>(ns / 1000000000);
            wait.tv_nsec = static_cast<long>(ns % 1000000000);
        }
        const int result = ::ppoll(&ready, 1, limited ? &wait : nullptr, nullptr);
        if (result > 0)
            return true;
        if (result == 0)
            return false;
        if (errno != EINTR)
            return true; // the read or write that follows tells what went wrong
    }
}

// Sends through attempt, waiting once for room: a socket the other side leaves full is
// waited for kSendWaitMs, then given up on, so that no send hangs its caller.
template <typename Attempt>
ssize_t SendWaiting(int fd, Attempt attempt)
{
    bool waited = false;
    for (;;) {
        const ssize_t sent = attempt();
        if (sent >= 0)
            return sent;
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || waited)
            return sent;
        (void)WaitFor(fd, POLLOUT, true, Clock::now() + std::chrono::milliseconds(BridgeChannel::kSendWaitMs));
        waited = true;
    }
}

} // namespace

struct BridgeChannel::Conversation {
    int fd = -1;
    std::thread server;  // opened by the other side: the thread that serves it
    bool busy = false;   // under mutex_: a thread uses it (one opened by the other side always)
    // The using thread's alone:
    std::vector<std::uint8_t> packet = std::vector<std::uint8_t>(kHeaderSize + kFragmentSize);
    std::vector<std::uint8_t> gathered;                   // the earlier pieces of the message coming in
    std::int64_t lastAnswerTicks = INT64_MAX;             // how long the last answered call waited for its first message
    std::int64_t lastReturned = 0;                        // when it returned: calls back to back poll
    std::int64_t lastServed = 0;                          // when a call of the other side last came
    ~Conversation()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

struct ServingFrame {
    const BridgeChannel* channel;
    void* conversation;
    std::uint64_t id;
};

// The calls of the other side this thread is serving, innermost last: a call made while
// serving one is made in its course, over its conversation.
thread_local std::vector<ServingFrame> tServing;

// The channels whose calls this thread is pumping inside of, innermost last.
thread_local std::vector<const BridgeChannel*> tPumping;

} // namespace

BridgeChannel::BridgeChannel(int fd, Handler handler, ClosedHandler closed)
    : fd_(fd), handler_(std::move(handler)), closed_(std::move(closed))
{
}

BridgeChannel::~BridgeChannel()
{
    Close("the connection was closed");
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    const auto finish = [](std::thread& thread) {
        if (!thread.joinable())
            return;
        // The last owner may let go on one of the channel's own threads.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    };
    finish(listener_);
    for (auto& conversation : conversations_)
        finish(conversation->server);
    conversations_.clear();
    ::close(fd_);
}

void BridgeChannel::Start()
{
    listener_ = std::thread([this] { Listen(); });
}

bool BridgeChannel::IsChannelThread() const
{
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard lock(mutex_);
    if (listener_.get_id() == self)
        return true;
    for (const auto& conversation : conversations_)
        if (conversation->server.get_id() == self)
            return true;
    return false;
}

std::string BridgeChannel::CloseReason() const
{
    std::lock_guard lock(mutex_);
    return reason_;
}

void BridgeChannel::Close(const std::string& reason)
{
    {
        std::lock_guard lock(mutex_);
        if (!open_.load(std::memory_order_relaxed))
            return;
        reason_ = reason;
        open_.store(false, std::memory_order_release);
        // Wakes every thread waiting on a conversation; the other side sees the end at once.
        for (const auto& conversation : conversations_)
            ::shutdown(conversation->fd, SHUT_RDWR);
        idleCv_.notify_all();
    }
    ::shutdown(fd_, SHUT_RDWR);
    NotifyClosed();
}

void BridgeChannel::NotifyClosed()
{
    if (!closedTold_.exchange(true) && closed_)
        closed_(CloseReason());
}

bool BridgeChannel::Send(Conversation& conversation, std::uint8_t type, std::uint32_t op, std::uint64_t id,
                         std::uint64_t parent, const std::vector<std::uint8_t>& body)
{
    std::uint8_t packet[kHeaderSize + kFragmentSize];
    // One thread at a time uses a conversation: the pieces of a message go out in order.
    std::size_t offset = 0;
    do {
        const std::size_t piece = std::min(kFragmentSize, body.size() - offset);
        const bool more = offset + piece < body.size();
        std::uint8_t* at = packet;
        Put(at, type);
        Put(at, op);
        Put(at, id);
        Put(at, parent);
        Put(at, static_cast<std::uint8_t>(more ? kMoreFollows : 0));
        if (piece)
            std::memcpy(at, body.data() + offset, piece);
        Sent();
        const ssize_t sent = SendWaiting(conversation.fd, [&] {
            return ::send(conversation.fd, packet, kHeaderSize + piece, MSG_NOSIGNAL | MSG_DONTWAIT);
        });
        if (sent != static_cast<ssize_t>(kHeaderSize + piece)) {
            Close(sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? "it stopped taking messages"
                                                                         : "the connection broke");
            return false;
        }
        offset += piece;
    } while (offset < body.size());
    return true;
}

BridgeChannel::Got BridgeChannel::Receive(Conversation& conversation, Message& message, bool limited,
                                          Clock::time_point deadline, bool spin, const std::function<void()>& pump)
{
    const std::int64_t spinUntil = spin ? Now() + kSpinTicks : 0;
    std::vector<std::uint8_t>& packet = conversation.packet;
    for (;;) {
        if (!IsOpen())
            return Got::kClosed;
        // Without a limit, a pump or a spin, the wait is the read itself: one call, one wake-up.
        const bool sleepInRead = !limited && !pump && !(spinUntil && Now() < spinUntil);
        const ssize_t got = ::recv(conversation.fd, packet.data(), packet.size(), sleepInRead ? 0 : MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (spinUntil && Now() < spinUntil) {
                // Yields, so that on a machine with fewer cores than busy threads the one doing
                // the work still runs.
                std::this_thread::yield();
                continue;
            }
            if (pump) {
                pump();
                if (limited && Clock::now() >= deadline)
                    return Got::kTimeout;
                continue;
            }
            if (!WaitFor(conversation.fd, POLLIN, limited, deadline))
                return Got::kTimeout;
            continue;
        }
        if (got <= 0) {
            Close(got == 0 ? "its process ended" : "the connection broke");
            return Got::kClosed;
        }
        Received();
        if (static_cast<std::size_t>(got) < kHeaderSize) {
            Close("it sent a malformed message");
            return Got::kClosed;
        }
        const std::uint8_t* at = packet.data();
        const auto type = Take<std::uint8_t>(at);
        const auto op = Take<std::uint32_t>(at);
        const auto id = Take<std::uint64_t>(at);
        const auto parent = Take<std::uint64_t>(at);
        const auto flags = Take<std::uint8_t>(at);
        const std::uint8_t* last = packet.data() + got;
        std::vector<std::uint8_t>& gathered = conversation.gathered;
        if (gathered.empty() && !(flags & kMoreFollows)) {
            message.body.assign(at, last); // the usual case: a message in one piece
        } else {
            // Unfinished messages on every conversation together stay below one message's worth.
            const auto size = static_cast<std::size_t>(last - at);
            if (piecesBytes_.fetch_add(size, std::memory_order_relaxed) + size > kMaxMessageSize) {
                Close("it sent a message too large");
                return Got::kClosed;
            }
            gathered.insert(gathered.end(), at, last);
            if (flags & kMoreFollows)
                continue;
            piecesBytes_.fetch_sub(gathered.size(), std::memory_order_relaxed);
            message.body = std::move(gathered);
            gathered = {};
        }
        if (type != kRequest && type != kReply)
            continue;
        message.type = type;
        message.op = op;
        message.id = id;
        message.parent = parent;
        return Got::kMessage;
    }
}

BridgeChannel::Conversation* BridgeChannel::Claim()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!open_.load(std::memory_order_relaxed))
            return nullptr;
        if (!idle_.empty()) {
            Conversation* conversation = idle_.back();
            idle_.pop_back();
            conversation->busy = true;
            return conversation;
        }
        if (opened_ < kMaxConversations)
            break;
        idleCv_.wait(lock);
    }
    ++opened_;
    lock.unlock();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        lock.lock();
        --opened_;
        idleCv_.notify_one();
        return nullptr;
    }
    // The other end goes to the other side, which serves it on a thread of its own.
    bool handed = false;
    {
        std::lock_guard sendLock(sendFdMutex_);
        char byte = kOpenConversation;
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
        Sent();
        handed = SendWaiting(fd_, [&] { return ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT); }) == 1;
    }
    ::close(ends[1]);
    auto conversation = std::make_unique<Conversation>();
    conversation->fd = ends[0];
    conversation->busy = true;
    Conversation* const claimed = conversation.get();
    lock.lock();
    conversations_.push_back(std::move(conversation));
    if (!open_.load(std::memory_order_relaxed))
        ::shutdown(claimed->fd, SHUT_RDWR);
    lock.unlock();
    if (!handed) {
        Close("the connection broke");
        return nullptr;
    }
    return claimed;
}

void BridgeChannel::Release(Conversation* conversation)
{
    std::lock_guard lock(mutex_);
    conversation->busy = false;
    // One whose late answer is still to come is taken back once it came.
    if (std::none_of(late_.begin(), late_.end(), [&](const Late& l) { return l.conversation == conversation; }))
        idle_.push_back(conversation);
    idleCv_.notify_one();
}

void BridgeChannel::EndStall(Conversation* conversation, std::uint64_t id)
{
    std::lock_guard lock(mutex_);
    std::erase_if(late_, [&](const Late& l) { return l.conversation == conversation && l.id == id; });
    stalled_.store(!late_.empty(), std::memory_order_release);
}

void BridgeChannel::Refuse(Conversation& conversation, const Message& request)
{
    if (request.id == 0)
        return;
    const std::vector<std::uint8_t> refused{0};
    (void)Send(conversation, kReply, request.op, request.id, 0, refused);
}

bool BridgeChannel::DrainLate()
{
    std::unique_lock lock(mutex_);
    // Conversations in use are read by their user, which takes a late answer as it comes.
    std::vector<Conversation*> free;
    for (const Late& l : late_)
        if (!l.conversation->busy && std::find(free.begin(), free.end(), l.conversation) == free.end()) {
            l.conversation->busy = true;
            free.push_back(l.conversation);
        }
    lock.unlock();
    for (Conversation* conversation : free) {
        Message message;
        // Only what is there: the deadline has passed.
        while (Receive(*conversation, message, true, Clock::time_point{}, false, {}) == Got::kMessage) {
            if (message.type == kReply)
                EndStall(conversation, message.id);
            else
                Refuse(*conversation, message); // in the course of the call given up on
        }
    }
    lock.lock();
    for (Conversation* conversation : free) {
        conversation->busy = false;
        if (std::none_of(late_.begin(), late_.end(), [&](const Late& l) { return l.conversation == conversation; })) {
            idle_.push_back(conversation);
            idleCv_.notify_one();
        }
    }
    if (late_.empty())
        return false;
    if (Clock::now() < lateUntil_)
        return true;
    const std::string why = lateWhy_;
    lock.unlock();
    Close(why);
    return true;
}

bool BridgeChannel::IsStalled()
{
    return stalled_.load(std::memory_order_acquire) && DrainLate();
}

bool BridgeChannel::Call(std::uint32_t op, const WireWriter& args, std::vector<std::uint8_t>& reply,
                         std::uint32_t timeoutMs, std::uint32_t answerWithinMs, const std::function<void()>& pump)
{
    if (!IsOpen())
        return false;
    if (std::find(tPumping.begin(), tPumping.end(), this) != tPumping.end())
        return false;
    if (stalled_.load(std::memory_order_acquire) && DrainLate())
        return false;
    if (answerWithinMs >= timeoutMs && timeoutMs != 0)
        answerWithinMs = 0;
    // In the course of a call of the other side, over that call's conversation; else over one
    // of this side's own that is free.
    Conversation* conversation = nullptr;
    std::uint64_t parent = 0;
    for (auto it = tServing.rbegin(); it != tServing.rend(); ++it)
        if (it->channel == this) {
            conversation = static_cast<Conversation*>(it->conversation);
            parent = it->id;
            break;
        }
    const bool claimed = conversation == nullptr;
    if (claimed && !(conversation = Claim()))
        return false;
    const auto fail = [&] {
        if (claimed)
            Release(conversation);
        return false;
    };
    const std::uint64_t id = nextID_.fetch_add(1, std::memory_order_relaxed);
    // Polling pays only while answers come within the spin window.
    const bool spin =
        conversation->lastAnswerTicks < kSpinTicks || Now() - conversation->lastReturned < kSpinTicks;
    const std::int64_t sentAt = Now();
    if (!Send(*conversation, kRequest, op, id, parent, args.Bytes()))
        return fail();
    const auto limit = std::chrono::milliseconds(answerWithinMs ? answerWithinMs : timeoutMs);
    const bool limited = answerWithinMs != 0 || timeoutMs != 0;
    const Clock::time_point began = Clock::now();
    auto deadline = began + limit;
    if (pump)
        tPumping.push_back(this);
    struct PumpEnd {
        bool active;
        ~PumpEnd()
        {
            if (active)
                tPumping.pop_back();
        }
    } pumpEnd{static_cast<bool>(pump)};
    std::int64_t firstHeard = 0;
    for (;;) {
        Message message;
        const Got got = Receive(*conversation, message, limited, deadline, spin, pump);
        if (got == Got::kClosed)
            return fail();
        if (got == Got::kTimeout) {
            const std::string why = "it stopped answering (no answer within " + std::to_string(timeoutMs) + " ms)";
            if (answerWithinMs == 0) {
                fail();
                Close(why);
                return false;
            }
            // Given up on, not yet as good as dead: the late answer ends the stall.
            std::lock_guard lock(mutex_);
            if (late_.empty()) {
                lateUntil_ = began + std::chrono::milliseconds(timeoutMs);
                lateWhy_ = why;
            }
            late_.push_back({conversation, id});
            if (claimed)
                conversation->busy = false; // taken back once its answer came
            stalled_.store(true, std::memory_order_release);
            return false;
        }
        if (!firstHeard)
            firstHeard = Now();
        if (message.type == kReply) {
            if (message.id == id) {
                reply = std::move(message.body);
                break;
            }
            EndStall(conversation, message.id); // a call given up on earlier in this conversation
            continue;
        }
        if (message.parent != id) {
            Refuse(*conversation, message); // in the course of a call given up on
            continue;
        }
        Serve(*conversation, message);
        // The other side is busy with this call, not stuck.
        deadline = Clock::now() + limit;
    }
    conversation->lastAnswerTicks = firstHeard - sentAt;
    conversation->lastReturned = Now();
    if (claimed)
        Release(conversation);
    return true;
}

void BridgeChannel::Serve(Conversation& conversation, const Message& request)
{
    tServing.push_back({this, &conversation, request.id});
    WireReader in(request.body);
    WireWriter out;
    out.U8(1);
    try {
        handler_(request.op, in, out);
    } catch (...) {
        // Refused: the caller sees a failed call, never a half answer.
        out = WireWriter();
        out.U8(0);
    }
    tServing.pop_back();
    if (request.id != 0)
        (void)Send(conversation, kReply, request.op, request.id, 0, out.Bytes());
}

void BridgeChannel::ServeConversation(Conversation* conversation)
{
    bool burst = false;
    for (;;) {
        Message message;
        // Back-to-back calls are caught without a wake-up.
        if (Receive(*conversation, message, false, {}, burst, {}) != Got::kMessage)
            return;
        if (message.type == kReply) {
            EndStall(conversation, message.id); // the late answer to a call made in the course of one
            continue;
        }
        if (message.parent != 0) {
            Refuse(*conversation, message); // in the course of a call given up on
            continue;
        }
        burst = InBurst(conversation->lastServed);
        Serve(*conversation, message);
    }
}

void BridgeChannel::Listen()
{
    for (;;) {
        char byte = 0;
        iovec data{&byte, 1};
        alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(fd_, &message, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR)
            continue;
        std::vector<int> fds;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
                for (std::size_t i = 0; i < (c->cmsg_len - CMSG_LEN(0)) / sizeof(int); ++i) {
                    int fd;
                    std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                    fds.push_back(fd);
                }
        int type = 0;
        socklen_t typeSize = sizeof type;
        const bool wellFormed = got == 1 && byte == kOpenConversation && fds.size() == 1 &&
                                !(message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) &&
                                ::getsockopt(fds[0], SOL_SOCKET, SO_TYPE, &type, &typeSize) == 0 &&
                                type == SOCK_SEQPACKET;
        if (!wellFormed) {
            for (int fd : fds)
                ::close(fd);
            if (!IsOpen())
                return;
            Close(got == 0 ? "its process ended" : got < 0 ? "the connection broke" : "it sent a malformed message");
            return;
        }
        Received();
        std::unique_lock lock(mutex_);
        if (stopping_ || !open_.load(std::memory_order_relaxed)) {
            ::close(fds[0]);
            return;
        }
        if (accepted_ >= kMaxConversations) {
            ::close(fds[0]);
            lock.unlock();
            Close("it opened more than " + std::to_string(kMaxConversations) + " conversations");
            return;
        }
        ++accepted_;
        auto conversation = std::make_unique<Conversation>();
        conversation->fd = fds[0];
        conversation->busy = true;
        Conversation* const served = conversation.get();
        conversations_.push_back(std::move(conversation));
        served->server = std::thread([this, served] { ServeConversation(served); });
    }
}

} // namespace zorcontrolsurfacehost

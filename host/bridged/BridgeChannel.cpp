#include "BridgeChannel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zorcontrolsurfacehost {

namespace {

constexpr std::uint8_t kRequest = 1;
constexpr std::uint8_t kReply = 2;
// type, op, id, parent, lane, flags
constexpr std::size_t kHeaderSize = 1 + 4 + 8 + 8 + 4 + 1;
constexpr std::uint8_t kMoreFollows = 1;
constexpr std::uint8_t kCoalesce = 2;
constexpr std::uint8_t kOpLane = 4;
// Lanes beyond this share threads; a thread's calls still keep their order.
constexpr std::uint32_t kLaneMask = 63;
// Lanes of posts that run on a thread per op, apart from the senders' lanes.
constexpr std::uint32_t kOpLaneBase = 0x80000000u;

struct ServingFrame {
    const BridgeChannel* channel;
    std::uint64_t id;
};

// The calls of the other side this thread is serving, innermost last: a call made while
// serving one is marked as made in its course.
thread_local std::vector<ServingFrame> tServing;

std::uint32_t ThisThreadLane()
{
    static std::atomic<std::uint32_t> next{1};
    thread_local const std::uint32_t lane = next.fetch_add(1, std::memory_order_relaxed);
    return lane;
}

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kSpinTicks =
    std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(BridgeChannel::kSpinMicros)).count();

std::int64_t Now()
{
    return Clock::now().time_since_epoch().count();
}

std::int64_t SpinDeadline()
{
    return Now() + kSpinTicks;
}

// Whether this call follows the last within a spin window; records it.
bool InBurst(std::int64_t& last)
{
    const std::int64_t now = Now();
    const bool burst = now - last < kSpinTicks;
    last = now;
    return burst;
}

bool Before(std::int64_t deadline)
{
    return Now() < deadline;
}

// Polls ready() until it holds or the deadline passes. Yields between polls, so that on a
// machine with fewer cores than busy threads the one doing the work still runs.
template <typename Ready>
bool SpinUntil(Ready ready, std::int64_t deadline)
{
    for (unsigned i = 0;; ++i) {
        if (ready())
            return true;
        if ((i & 7) == 7 && !Before(deadline))
            return false;
        std::this_thread::yield();
    }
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
        for (auto& [key, lane] : lanes_)
            lane->cv.notify_all();
        laneIdle_.notify_all();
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
    finish(reader_);
    for (auto& [key, lane] : lanes_)
        finish(lane->thread);
    ::close(fd_);
}

void BridgeChannel::Start()
{
    reader_ = std::thread([this] { ReadLoop(); });
}

bool BridgeChannel::IsChannelThread() const
{
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard lock(mutex_);
    if (reader_.get_id() == self)
        return true;
    for (const auto& [key, lane] : lanes_)
        if (lane->thread.get_id() == self)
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
        for (auto& [id, waiter] : waiting_) {
            waiter->signalled.store(true, std::memory_order_release);
            waiter->cv.notify_all();
        }
        laneIdle_.notify_all();
    }
    // Wakes the reader; the other side sees the end at once.
    ::shutdown(fd_, SHUT_RDWR);
    NotifyClosed();
}

void BridgeChannel::NotifyClosed()
{
    if (!closedTold_.exchange(true) && closed_)
        closed_(CloseReason());
}

bool BridgeChannel::Send(std::uint8_t type, std::uint8_t flags, std::uint32_t op, std::uint64_t id,
                         std::uint64_t parent, const std::vector<std::uint8_t>& body)
{
    std::uint8_t packet[kHeaderSize + kFragmentSize];
    // No lock: a packet goes out whole, and the pieces of one thread's message are put
    // together by its lane on the other side, so threads never wait for one another here.
    const std::uint32_t lane = ThisThreadLane();
    std::size_t offset = 0;
    do {
        const std::size_t piece = std::min(kFragmentSize, body.size() - offset);
        const bool more = offset + piece < body.size();
        std::uint8_t* at = packet;
        Put(at, type);
        Put(at, op);
        Put(at, id);
        Put(at, parent);
        Put(at, lane);
        Put(at, static_cast<std::uint8_t>(flags | (more ? kMoreFollows : 0)));
        if (piece)
            std::memcpy(at, body.data() + offset, piece);
        ssize_t sent;
        bool waited = false;
        for (;;) {
            sent = ::send(fd_, packet, kHeaderSize + piece, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent >= 0)
                break;
            if (errno == EINTR)
                continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && !waited) {
                pollfd writable{fd_, POLLOUT, 0};
                (void)::poll(&writable, 1, kSendWaitMs);
                waited = true;
                continue;
            }
            break;
        }
        if (sent != static_cast<ssize_t>(kHeaderSize + piece)) {
            Close(sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? "it stopped taking messages"
                                                                         : "the connection broke");
            return false;
        }
        offset += piece;
    } while (offset < body.size());
    return true;
}

std::uint64_t BridgeChannel::CurrentParent() const
{
    for (auto it = tServing.rbegin(); it != tServing.rend(); ++it)
        if (it->channel == this)
            return it->id;
    return 0;
}

bool BridgeChannel::Post(std::uint32_t op, const WireWriter& args, bool coalesce, bool ownLane,
                         std::uint32_t timeoutMs)
{
    if (!IsOpen())
        return false;
    if (!coalesce && !ownLane) {
        // Per sending thread and channel: a thread may post to several bridges.
        thread_local std::vector<std::pair<const BridgeChannel*, unsigned>> sinceAnswer;
        auto it = std::find_if(sinceAnswer.begin(), sinceAnswer.end(), [&](const auto& e) { return e.first == this; });
        if (it == sinceAnswer.end()) {
            if (sinceAnswer.size() >= 16)
                sinceAnswer.erase(sinceAnswer.begin());
            sinceAnswer.emplace_back(this, 0u);
            it = sinceAnswer.end() - 1;
        }
        if (++it->second >= kPostWindow) {
            it->second = 0;
            std::vector<std::uint8_t> reply;
            return Call(op, args, reply, timeoutMs);
        }
    }
    return Send(kRequest, static_cast<std::uint8_t>((coalesce ? kCoalesce : 0) | (ownLane ? kOpLane : 0)), op, 0,
                CurrentParent(), args.Bytes());
}

namespace {
// The channels whose calls this thread is pumping inside of, innermost last.
thread_local std::vector<const BridgeChannel*> tPumping;
} // namespace

bool BridgeChannel::Call(std::uint32_t op, const WireWriter& args, std::vector<std::uint8_t>& reply,
                         std::uint32_t timeoutMs, std::uint32_t answerWithinMs, const std::function<void()>& pump)
{
    if (!IsOpen())
        return false;
    if (std::find(tPumping.begin(), tPumping.end(), this) != tPumping.end())
        return false;
    if (stalled_.load(std::memory_order_acquire)) {
        std::unique_lock lock(mutex_);
        if (stalled_.load(std::memory_order_relaxed)) {
            if (Clock::now() < lateUntil_)
                return false;
            const std::string why = lateWhy_;
            lock.unlock();
            Close(why);
            return false;
        }
    }
    if (answerWithinMs >= timeoutMs && timeoutMs != 0)
        answerWithinMs = 0;
    Waiter waiter;
    const std::uint64_t id = nextID_.fetch_add(1, std::memory_order_relaxed);
    const std::uint64_t parent = CurrentParent();
    {
        std::lock_guard lock(mutex_);
        if (!open_.load(std::memory_order_relaxed))
            return false;
        waiting_[id] = &waiter;
    }
    // Polling pays only while answers come within the spin window.
    const bool spin = lastAnswerTicks_.load(std::memory_order_relaxed) < kSpinTicks ||
                      Now() - lastReturned_.load(std::memory_order_relaxed) < kSpinTicks;
    if (spin)
        pollUntil_.store(SpinDeadline(), std::memory_order_relaxed);
    const std::int64_t sentAt = Now();
    if (!Send(kRequest, 0, op, id, parent, args.Bytes())) {
        std::lock_guard lock(mutex_);
        waiting_.erase(id);
        return false;
    }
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
    std::unique_lock lock(mutex_);
    for (;;) {
        if (waiter.done || !open_.load(std::memory_order_relaxed))
            break;
        if (!waiter.nested.empty()) {
            Incoming request = std::move(waiter.nested.front());
            waiter.nested.pop_front();
            lock.unlock();
            Serve(request);
            lock.lock();
            // The other side is busy with this call, not stuck.
            deadline = Clock::now() + limit;
            continue;
        }
        // A quick answer is caught without sleeping.
        waiter.signalled.store(false, std::memory_order_relaxed);
        lock.unlock();
        const bool signalled =
            spin && SpinUntil([&] { return waiter.signalled.load(std::memory_order_acquire); }, SpinDeadline());
        lock.lock();
        // Everything that ends the wait (an answer, a call in its course, the close) is
        // marked under this lock, also between the spin and here.
        if (signalled || waiter.signalled.load(std::memory_order_relaxed))
            continue;
        if (pump) {
            lock.unlock();
            pump();
            lock.lock();
            if (waiter.done || !waiter.nested.empty() || !limited || Clock::now() < deadline)
                continue;
        } else if (!limited) {
            waiter.cv.wait(lock);
            continue;
        } else if (waiter.cv.wait_until(lock, deadline) != std::cv_status::timeout || waiter.done ||
                   !waiter.nested.empty() || Clock::now() < deadline) {
            continue;
        }
        // Not answered in time.
        waiting_.erase(id);
        const std::string why = "it stopped answering (no answer within " + std::to_string(timeoutMs) + " ms)";
        if (answerWithinMs != 0) {
            // Given up on, not yet as good as dead: the late answer ends the stall.
            lateID_ = id;
            lateUntil_ = began + std::chrono::milliseconds(timeoutMs);
            lateWhy_ = why;
            stalled_.store(true, std::memory_order_release);
            return false;
        }
        lock.unlock();
        Close(why);
        return false;
    }
    waiting_.erase(id);
    if (!waiter.done)
        return false;
    lastAnswerTicks_.store(waiter.firstHeard - sentAt, std::memory_order_relaxed);
    lastReturned_.store(Now(), std::memory_order_relaxed);
    reply = std::move(waiter.reply);
    return true;
}

void BridgeChannel::Serve(Incoming& request)
{
    tServing.push_back({this, request.id});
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
        (void)Send(kReply, 0, request.op, request.id, 0, out.Bytes());
}

void BridgeChannel::Dispatch(std::uint8_t type, std::uint8_t flags, std::uint32_t op, std::uint64_t id,
                             std::uint64_t parent, std::uint32_t lane, std::vector<std::uint8_t> body)
{
    std::unique_lock lock(mutex_);
    if (type == kReply) {
        const auto found = waiting_.find(id);
        if (found == waiting_.end()) {
            // Its caller gave up; the one given up on for lateness ends the stall.
            if (stalled_.load(std::memory_order_relaxed) && id == lateID_)
                stalled_.store(false, std::memory_order_release);
            return;
        }
        if (!found->second->firstHeard)
            found->second->firstHeard = Now();
        found->second->reply = std::move(body);
        found->second->done = true;
        found->second->signalled.store(true, std::memory_order_release);
        found->second->cv.notify_all();
        return;
    }
    if (type != kRequest)
        return;
    Incoming request{id, op, std::move(body)};
    if (parent != 0) {
        const auto found = waiting_.find(parent);
        if (found == waiting_.end()) {
            // In the course of a call given up on: it would run after that call returned, on
            // another thread. Refused, as the call itself failed.
            lock.unlock();
            if (id != 0) {
                const std::vector<std::uint8_t> refused{0};
                (void)Send(kReply, 0, op, id, 0, refused);
            }
            return;
        }
        {
            if (found->second->nested.size() >= kMaxQueued) {
                closeLater_ = "it fell " + std::to_string(kMaxQueued) + " calls behind"; // Close takes this lock
                return;
            }
            if (!found->second->firstHeard)
                found->second->firstHeard = Now();
            found->second->nested.push_back(std::move(request));
            found->second->signalled.store(true, std::memory_order_release);
            found->second->cv.notify_all();
            return;
        }
    }
    if (stopping_)
        return;
    const std::uint32_t key = (flags & kOpLane) ? kOpLaneBase | op : lane & kLaneMask;
    if ((flags & kOpLane) && !lanes_.count(key) && opLanes_ >= kMaxOpLanes) {
        closeLater_ = "it asked for more than " + std::to_string(kMaxOpLanes) + " threads of their own";
        return;
    }
    std::unique_ptr<Lane>& slot = lanes_[key];
    if (!slot) {
        if (flags & kOpLane)
            ++opLanes_;
        slot = std::make_unique<Lane>();
        Lane* created = slot.get();
        created->thread = std::thread([this, created] { LaneLoop(created); });
    }
    if ((flags & kCoalesce) && std::any_of(slot->queue.begin(), slot->queue.end(), [&](const Incoming& queued) {
            return queued.id == 0 && queued.op == op;
        }))
        return; // the one still waiting does the same
    if (slot->queue.size() >= kMaxQueued) {
        closeLater_ = "it fell " + std::to_string(kMaxQueued) + " calls behind"; // Close takes this lock
        return;
    }
    slot->queue.push_back(std::move(request));
    slot->queued.store(slot->queue.size(), std::memory_order_release);
    // Told after the lock is let go, so that the lane does not wake only to wait for it. A
    // lane lives as long as the channel; a waiter (above) may not outlive its reply, so it is
    // told under the lock.
    Lane* const woken = slot.get();
    lock.unlock();
    woken->cv.notify_one();
}

void BridgeChannel::WaitForOpLanes(std::uint32_t timeoutMs)
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(mutex_);
    laneIdle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        if (stopping_ || !open_.load(std::memory_order_relaxed))
            return true;
        for (const auto& [key, lane] : lanes_)
            if ((key & kOpLaneBase) && lane->thread.get_id() != self && (lane->busy || !lane->queue.empty()))
                return false;
        return true;
    });
}

void BridgeChannel::LaneLoop(Lane* lane)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        lane->cv.wait(lock, [&] { return stopping_ || !lane->queue.empty(); });
        if (stopping_)
            return;
        Incoming request = std::move(lane->queue.front());
        lane->queue.pop_front();
        lane->queued.store(lane->queue.size(), std::memory_order_relaxed);
        lane->busy = true;
        lock.unlock();
        if (IsOpen())
            Serve(request);
        // Back-to-back calls are caught without a wake-up.
        if (request.id != 0 && InBurst(lane->lastAnswered))
            (void)SpinUntil([&] { return lane->queued.load(std::memory_order_acquire) != 0 || !IsOpen(); },
                            SpinDeadline());
        lock.lock();
        lane->busy = false;
        laneIdle_.notify_all();
    }
}

void BridgeChannel::ReadLoop()
{
    std::vector<std::uint8_t> packet(kHeaderSize + kFragmentSize);
    // The earlier pieces of messages in pieces, by the sending thread's lane (threads send
    // at once), and their bytes together: no other side holds more than one message's worth.
    std::map<std::uint32_t, std::vector<std::uint8_t>> pieces;
    std::size_t piecesBytes = 0;
    while (IsOpen()) {
        ssize_t got = -1;
        errno = EAGAIN;
        // Polls while an answer or a call in the course of one is likely to come soon.
        const std::int64_t until = pollUntil_.load(std::memory_order_relaxed);
        if (Before(until)) {
            (void)SpinUntil(
                [&] {
                    got = ::recv(fd_, packet.data(), packet.size(), MSG_DONTWAIT);
                    return got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
                },
                std::max(until, pollUntil_.load(std::memory_order_relaxed)));
        }
        while (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            got = ::recv(fd_, packet.data(), packet.size(), 0);
        if (got <= 0) {
            Close(got == 0 ? "its process ended" : "the connection broke");
            return;
        }
        if (static_cast<std::size_t>(got) < kHeaderSize) {
            Close("it sent a malformed message");
            return;
        }
        const std::uint8_t* at = packet.data();
        const auto type = Take<std::uint8_t>(at);
        const auto op = Take<std::uint32_t>(at);
        const auto id = Take<std::uint64_t>(at);
        const auto parent = Take<std::uint64_t>(at);
        const auto lane = Take<std::uint32_t>(at);
        const auto flags = Take<std::uint8_t>(at);
        const std::uint8_t* last = packet.data() + got;
        const auto earlier = pieces.empty() ? pieces.end() : pieces.find(lane);
        std::vector<std::uint8_t> body;
        if (earlier == pieces.end() && !(flags & kMoreFollows)) {
            body.assign(at, last); // the usual case: a message in one piece
        } else {
            if (piecesBytes + static_cast<std::size_t>(last - at) > kMaxMessageSize) {
                Close("it sent a message too large");
                return;
            }
            std::vector<std::uint8_t>& gathered = earlier == pieces.end() ? pieces[lane] : earlier->second;
            gathered.insert(gathered.end(), at, last);
            piecesBytes += static_cast<std::size_t>(last - at);
            if (flags & kMoreFollows)
                continue;
            piecesBytes -= gathered.size();
            body = std::move(gathered);
            pieces.erase(lane);
        }
        if (id != 0 && InBurst(lastAnswered_))
            pollUntil_.store(SpinDeadline(), std::memory_order_relaxed);
        Dispatch(type, static_cast<std::uint8_t>(flags & ~kMoreFollows), op, id, parent, lane, std::move(body));
        if (!closeLater_.empty()) {
            Close(closeLater_);
            return;
        }
    }
}

} // namespace zorcontrolsurfacehost

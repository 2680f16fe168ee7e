#pragma once

#include "BridgeWire.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zorcontrolsurfacehost {

// Calls in both directions over one SOCK_SEQPACKET socket between the host and a bridge
// process. Every call waits for its answer; while it waits, a call the other side makes in
// the course of answering it is run on the waiting thread, so that a plug-in calling back into
// the host from inside a hook finds the host on the thread that called the hook, and neither
// side deadlocks on itself. Other incoming calls run on one thread per calling thread of the
// other side, so that calls from one thread keep their order and several threads of the other
// side are served at once. Thread-safe; Call may be used from any thread.
class BridgeChannel {
public:
    // Serves one incoming call: reads the arguments, writes the answer.
    using Handler = std::function<void(std::uint32_t op, WireReader& in, WireWriter& out)>;
    // Told once, on whichever thread found it, that the channel closed and why.
    using ClosedHandler = std::function<void(const std::string& reason)>;

    BridgeChannel(int fd, Handler handler, ClosedHandler closed);
    ~BridgeChannel();
    BridgeChannel(const BridgeChannel&) = delete;
    BridgeChannel& operator=(const BridgeChannel&) = delete;

    void Start();

    // Sends the call and waits for its answer. False when the channel is or becomes closed, or
    // when no answer (nor any call of the other side in the course of it) came within
    // timeoutMs (0: no limit); a timeout closes the channel.
    // With answerWithinMs (below timeoutMs), a call not answered that soon gives up and leaves
    // the channel stalled: every call fails at once, on every thread, until the late answer
    // comes, and a call made once timeoutMs passed without it closes the channel. What the other
    // side asks in the course of a call given up on is refused.
    // With pump, the waiting thread runs it now and then (its event loop, say) instead of
    // sleeping; a call it makes on this channel meanwhile fails at once.
    bool Call(std::uint32_t op, const WireWriter& args, std::vector<std::uint8_t>& reply, std::uint32_t timeoutMs,
              std::uint32_t answerWithinMs = 0, const std::function<void()>& pump = {});
    // Whether a call given up on is still unanswered.
    bool IsStalled() const { return stalled_.load(std::memory_order_acquire); }

    // Sends a call without waiting for it or for an answer; it runs in order with the sending
    // thread's other calls. With coalesce, a post of an op that is still queued, not yet
    // started, on the other side is dropped: a slow receiver gets one, not a backlog. With
    // ownLane the posts of this op run on a thread of their own there, in order and never two
    // at once, whichever threads posted them.
    // Every kPostWindow-th post of a thread that is not coalesced waits for its answer (at most
    // timeoutMs): the other side is never more than that many calls behind the sender, and one
    // that stopped answering is found out even by a sender that only posts.
    bool Post(std::uint32_t op, const WireWriter& args, bool coalesce, bool ownLane, std::uint32_t timeoutMs);
    static constexpr unsigned kPostWindow = 128;

    // Closes the channel: pending and later calls fail at once. The first reason is kept.
    void Close(const std::string& reason);
    bool IsOpen() const { return open_.load(std::memory_order_acquire); }
    // Whether the calling thread is one of the channel's own (its reader or a lane), where the
    // channel must not be destroyed.
    bool IsChannelThread() const;
    std::string CloseReason() const;
    // Waits (at most timeoutMs) until the lanes of operations of their own have nothing queued
    // or running: what the other side sent before a call, on its other threads, is done when
    // the call is served (a device's worker tick before its disconnect).
    void WaitForOpLanes(std::uint32_t timeoutMs);

    // Largest message body; bigger ones travel in pieces.
    static constexpr std::size_t kFragmentSize = 60 * 1024;
    // A message past this closes the channel: no settings text or answer comes near it.
    static constexpr std::size_t kMaxMessageSize = 64u * 1024 * 1024;
    // Calls queued for one thread past this close the channel: the other side fell so far
    // behind that it is as good as stuck.
    static constexpr std::size_t kMaxQueued = 10000;
    // Posts that ask for a thread of their own operation: the channel's users have one or two
    // such operations; a peer naming more would make a thread each.
    static constexpr std::size_t kMaxOpLanes = 8;
    // A full socket (the other side not reading) is waited for this long before the channel
    // closes, so that no send can hang its caller.
    static constexpr int kSendWaitMs = 1000;
    // A thread waiting for an answer polls this long before it sleeps while the channel's
    // answers come that fast or calls follow each other that closely, and so do the reader and a lane while calls come faster than
    // that (a burst): a call answered within it costs no wake-up. Where answers take longer
    // (the other side asleep: each wake-up on the way costs tens of microseconds), polling
    // would only burn the time, so the wait sleeps at once until an answer comes quickly again.
    static constexpr int kSpinMicros = 100;

private:
    struct Incoming {
        std::uint64_t id = 0; // 0: posted, no answer wanted
        std::uint32_t op = 0;
        std::vector<std::uint8_t> body;
    };
    struct Waiter {
        std::condition_variable cv;
        std::atomic<bool> signalled{false}; // set under mutex_ with done, nested or a close
        bool done = false;
        std::int64_t firstHeard = 0; // under mutex_: when the answer or a call in its course first came
        std::vector<std::uint8_t> reply;
        std::deque<Incoming> nested;
    };
    struct Lane {
        std::thread thread;
        std::condition_variable cv;
        std::atomic<std::size_t> queued{0}; // queue.size(), for polling without the lock
        std::deque<Incoming> queue;
        std::int64_t lastAnswered = 0; // lane thread only: when it last served a call that wanted an answer
        bool busy = false;             // serving one, under mutex_
    };

    void ReadLoop();
    void LaneLoop(Lane* lane);
    void Dispatch(std::uint8_t type, std::uint8_t flags, std::uint32_t op, std::uint64_t id, std::uint64_t parent,
                  std::uint32_t lane, std::vector<std::uint8_t> body);
    void Serve(Incoming& request);
    bool Send(std::uint8_t type, std::uint8_t flags, std::uint32_t op, std::uint64_t id, std::uint64_t parent,
              const std::vector<std::uint8_t>& body);
    std::uint64_t CurrentParent() const;
    void NotifyClosed();

    int fd_;
    Handler handler_;
    ClosedHandler closed_;
    std::atomic<bool> open_{true};
    std::atomic<bool> closedTold_{false};
    std::atomic<bool> stalled_{false};
    std::uint64_t lateID_ = 0;                         // under mutex_: the call given up on
    std::chrono::steady_clock::time_point lateUntil_;  // under mutex_: when the stall closes the channel
    std::string lateWhy_;                              // under mutex_
    std::atomic<std::uint64_t> nextID_{1};
    // How long the last answered call waited for its first message, in steady_clock ticks.
    std::atomic<std::int64_t> lastAnswerTicks_{0};
    // When the last answered call returned: calls back to back poll whatever the last took.
    std::atomic<std::int64_t> lastReturned_{0};
    // steady_clock ticks until which the reader polls rather than sleeps.
    std::atomic<std::int64_t> pollUntil_{0};
    std::int64_t lastAnswered_ = 0; // reader thread only: when a message that wanted an answer, or was one, last came

    mutable std::mutex mutex_;
    std::string reason_;
    std::map<std::uint64_t, Waiter*> waiting_;
    std::map<std::uint32_t, std::unique_ptr<Lane>> lanes_;
    bool stopping_ = false;
    std::size_t opLanes_ = 0; // under mutex_
    std::condition_variable laneIdle_;
    std::string closeLater_; // why the reader closes after this message; reader thread only, set under mutex_

    std::thread reader_;
};

} // namespace zorcontrolsurfacehost

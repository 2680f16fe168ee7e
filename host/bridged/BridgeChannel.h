#pragma once

#include "BridgeWire.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zorcontrolsurfacehost {

// Calls in both directions between the host and a bridge process. Every call waits for its
// answer, and the calling thread reads that answer itself: each call travels over a
// conversation, a SOCK_SEQPACKET socket pair of its own (opened on first need, handed over the
// channel's socket, then kept), that one thread uses at a time. The other side serves a
// conversation on one thread of its own, which reads the call and runs it: no message is
// handed from thread to thread on the way, so a call costs one wake-up on each side.
// While a call waits, a call the other side makes in the course of answering it comes back
// over the same conversation and is run on the waiting thread, so that a plug-in calling back
// into the host from inside a hook finds the host on the thread that called the hook, and
// neither side deadlocks on itself. Calls of other threads of the other side run on the
// threads serving their conversations, so calls from one thread keep their order and several
// threads of the other side are served at once. Thread-safe; Call may be used from any thread.
class BridgeChannel {
public:
    // Serves one incoming call: reads the arguments, writes the answer.
    using Handler = std::function<void(std::uint32_t op, WireReader& in, WireWriter& out)>;
    // Told once, on whichever thread found it, that the channel closed and why.
    using ClosedHandler = std::function<void(const std::string& reason)>;

    // fd: a SOCK_SEQPACKET socket to the other side; the channel owns it.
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
    // Whether a call given up on is still unanswered (a late answer that came meanwhile is
    // taken now).
    bool IsStalled();

    // Closes the channel: pending and later calls fail at once. The first reason is kept.
    void Close(const std::string& reason);
    bool IsOpen() const { return open_.load(std::memory_order_acquire); }
    // Whether the calling thread is one of the channel's own (its listener or one serving a
    // conversation), where the channel must not be destroyed.
    bool IsChannelThread() const;
    std::string CloseReason() const;

    // Largest message body; bigger ones travel in pieces.
    static constexpr std::size_t kFragmentSize = 60 * 1024;
    // A message past this, or unfinished messages past it together, close the channel: no
    // settings text or answer comes near it.
    static constexpr std::size_t kMaxMessageSize = 64u * 1024 * 1024;
    // Conversations the other side may open, each served by a thread: one per thread that
    // calls at once is plenty; a peer opening more would make a thread each.
    static constexpr std::size_t kMaxConversations = 64;
    // A full socket (the other side not reading) is waited for this long before the channel
    // closes, so that no send can hang its caller.
    static constexpr int kSendWaitMs = 1000;
    // A thread waiting for an answer polls this long before it sleeps while answers come that
    // fast or calls follow each other that closely, and so does a serving thread while calls
    // come faster than that (a burst): a call answered within it costs no wake-up. Where answers
    // take longer (the other side asleep: each wake-up on the way costs tens of microseconds),
    // polling would only burn the time, so the wait sleeps at once until an answer comes
    // quickly again.
    static constexpr int kSpinMicros = 100;

private:
    struct Conversation;
    struct Message {
        std::uint8_t type = 0;
        std::uint32_t op = 0;
        std::uint64_t id = 0;
        std::uint64_t parent = 0;
        std::vector<std::uint8_t> body;
    };
    enum class Got { kMessage, kTimeout, kClosed };

    void Listen();
    void ServeConversation(Conversation* conversation);
    void Serve(Conversation& conversation, const Message& request);
    Got Receive(Conversation& conversation, Message& message, bool limited, std::chrono::steady_clock::time_point deadline,
                bool spin, const std::function<void()>& pump);
    bool Send(Conversation& conversation, std::uint8_t type, std::uint32_t op, std::uint64_t id, std::uint64_t parent,
              const std::vector<std::uint8_t>& body);
    Conversation* Claim();
    void Release(Conversation* conversation);
    void Refuse(Conversation& conversation, const Message& request);
    // The answer to call id came on the conversation: if it was given up on, the stall it left ends.
    void EndStall(Conversation* conversation, std::uint64_t id);
    // Takes what came on the conversation of the call given up on; true while still stalled.
    bool DrainLate();
    void NotifyClosed();

    int fd_;
    Handler handler_;
    ClosedHandler closed_;
    std::atomic<bool> open_{true};
    std::atomic<bool> closedTold_{false};
    std::atomic<bool> stalled_{false};
    std::atomic<std::uint64_t> nextID_{1};
    // Bytes of messages in pieces not yet whole, over every conversation.
    std::atomic<std::size_t> piecesBytes_{0};

    mutable std::mutex mutex_;
    std::condition_variable idleCv_; // a conversation became idle, or the channel closed
    std::string reason_;
    std::vector<std::unique_ptr<Conversation>> conversations_;
    std::vector<Conversation*> idle_; // opened by this side, not in use
    std::size_t opened_ = 0;          // by this side
    std::size_t accepted_ = 0;        // opened by the other side
    bool stopping_ = false;
    struct Late {
        Conversation* conversation;
        std::uint64_t id;
    };
    std::vector<Late> late_;                          // calls given up on, their answers still to come
    std::chrono::steady_clock::time_point lateUntil_; // when the stall closes the channel
    std::string lateWhy_;
    std::mutex sendFdMutex_; // one conversation handed over at a time

    std::thread listener_;
};

} // namespace zorcontrolsurfacehost

#pragma once

#include <jack/ringbuffer.h>
#include <jack/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <semaphore>
#include <string>
#include <vector>

namespace zorbench {

// One JACK client with a MIDI input "in" and output "out", as a unit's driver offers them:
// the far end of a surface's JACK ports in a benchmark. As a peer, Send queues one message
// for the next cycle and Receive takes what came; as an echo, every event that arrives goes
// back out in the same cycle, the floor of any path through the server.
class JackMidiLink {
public:
    enum class Mode { Peer, Echo };
    using Bytes = std::vector<std::uint8_t>;

    JackMidiLink(const std::string& clientName, Mode mode);
    ~JackMidiLink();
    JackMidiLink(const JackMidiLink&) = delete;
    JackMidiLink& operator=(const JackMidiLink&) = delete;

    // False also once the server dropped the client (late beyond its timeout).
    bool Ok() const { return active_ && !dropped_; }
    // Full port names ("client:in"), as a surface's settings give them.
    std::string InName() const;
    std::string OutName() const;
    // Both directions between this client and other's.
    bool ConnectTo(const JackMidiLink& other);

    // One whole MIDI message (a peer's).
    void Send(const Bytes& message);
    // The bytes that came, after waiting up to timeout for any (empty when none).
    Bytes Receive(std::chrono::milliseconds timeout);

private:
    static int Process(jack_nframes_t frames, void* self);
    static void Dropped(void* self);

    const Mode mode_;
    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    jack_port_t* out_ = nullptr;
    jack_ringbuffer_t* toJack_ = nullptr;   // size-prefixed messages
    jack_ringbuffer_t* fromJack_ = nullptr; // the byte stream as it came
    std::counting_semaphore<1 << 20> arrived_{0};
    bool active_ = false;
    std::atomic<bool> dropped_{false};
};

} // namespace zorbench

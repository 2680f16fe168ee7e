#pragma once

#include "MidiPortNames.h"
#include "MidiTransport.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <jack/ringbuffer.h>
#include <jack/types.h>

namespace zormidi {

// A unit on a running JACK server's MIDI ports, through one JACK client with an input and an
// output port: both directions in the same process cycle. Ports are chosen by MidiPortChoice
// (JACK's physical ports count as hardware, their aliases as names). Received events go to
// the handler on JACK's process thread; sent messages wait in a ring buffer for the next cycle.
class JackMidiTransport : public MidiTransport {
public:
    static constexpr std::size_t kRingBytes = 1 << 18;

    // clientName names this side's client on the graph (its ports are "in" and "out").
    JackMidiTransport(std::string inPort, std::string outPort, std::string clientName);
    ~JackMidiTransport() override;
    JackMidiTransport(const JackMidiTransport&) = delete;
    JackMidiTransport& operator=(const JackMidiTransport&) = delete;

    bool Open(ReceiveHandler handler, std::string& reason) override;
    void Close() override;
    bool StillThere() override;
    void Send(const std::uint8_t* data, std::size_t size) override;
    std::string Describe() const override;
    std::uint32_t CableBytesPerSecond() const override;

    // Whether a JACK server answers (without starting one).
    static bool ServerRuns();
    // The MIDI ports on the server: outputs (a unit's sending side) or inputs.
    static std::vector<MidiPortInfo> Ports(jack_client_t* client, bool outputs);

private:
    static int Process(std::uint32_t frames, void* self);
    static void Shutdown(void* self);

    const MidiPortNames names_;
    ReceiveHandler handler_;
    mutable std::mutex mutex_;
    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    jack_port_t* out_ = nullptr;
    jack_ringbuffer_t* ring_ = nullptr; // Send's side, under mutex_
    // The process callback's side: set before the client is activated, cleared after it closed.
    jack_port_t* processIn_ = nullptr;
    jack_port_t* processOut_ = nullptr;
    jack_ringbuffer_t* processRing_ = nullptr;
    std::string theirOut_, theirIn_; // the unit's ports we read from and write to
    bool hardware_ = false;
    std::atomic<bool> shutDown_{false};
};

} // namespace zormidi

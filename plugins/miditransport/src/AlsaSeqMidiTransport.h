#pragma once

#include "MidiPortNames.h"
#include "MidiTransport.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _snd_seq snd_seq_t;

namespace zormidi {

// A unit on the ALSA sequencer, through one sequencer client with one port that both reads
// from the unit's port and writes to it. Ports are chosen by MidiPortChoice (a kernel
// client's device port counts as hardware; "Midi Through" and programs' ports do not). One
// thread owns the sequencer handle: it sleeps in poll() on the sequencer and a wake-up
// descriptor, hands received bytes to the handler and writes what Send queued.
class AlsaSeqMidiTransport : public MidiTransport {
public:
    AlsaSeqMidiTransport(std::string inPort, std::string outPort, std::string clientName);
    ~AlsaSeqMidiTransport() override;
    AlsaSeqMidiTransport(const AlsaSeqMidiTransport&) = delete;
    AlsaSeqMidiTransport& operator=(const AlsaSeqMidiTransport&) = delete;

    bool Open(ReceiveHandler handler, std::string& reason) override;
    void Close() override;
    bool StillThere() override;
    void Send(const std::uint8_t* data, std::size_t size) override;
    std::string Describe() const override;
    std::uint32_t CableBytesPerSecond() const override;

    // Whether the machine has a sequencer this process may use.
    static bool Available();
    // The sequencer's MIDI ports that can be read from (a unit's sending side) or written to.
    static std::vector<MidiPortInfo> Ports(snd_seq_t* seq, bool readable);

private:
    struct Address {
        int client = -1, port = -1;
    };
    void Run(ReceiveHandler handler);
    void WritePending();

    const MidiPortNames names_;
    mutable std::mutex mutex_;
    snd_seq_t* seq_ = nullptr;
    int port_ = -1;
    int wake_ = -1;
    bool stop_ = false;
    std::vector<std::uint8_t> pending_; // for the thread to write
    Address from_, to_;
    std::string fromName_, toName_;
    bool hardware_ = false;
    std::thread thread_;
};

} // namespace zormidi

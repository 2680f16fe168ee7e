#pragma once

#include "MidiPortNames.h"
#include "MidiTransport.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zormidi {

// A unit on a MIDI port of the machine: the ALSA sequencer is looked in first, then a
// running JACK server, each with one client of this program for both directions
// (AlsaSeqMidiTransport, JackMidiTransport). Which port a name means is MidiPortChoice's
// rule: an exact name, else a device's port containing it, never another program's ports
// by part of their name.
class MidiPortTransport : public MidiTransport {
public:
    // clientName names this side on the MIDI graph; it should start with kOwnClientPrefix.
    MidiPortTransport(std::string inPort, std::string outPort, std::string clientName);
    ~MidiPortTransport() override;
    MidiPortTransport(const MidiPortTransport&) = delete;
    MidiPortTransport& operator=(const MidiPortTransport&) = delete;

    bool Open(ReceiveHandler handler, std::string& reason) override;
    void Close() override;
    bool StillThere() override;
    void Send(const std::uint8_t* data, std::size_t size) override;
    std::string Describe() const override;
    std::uint32_t CableBytesPerSecond() const override;

    // The MIDI ports a unit could be on, each name once, "(hardware)" after a device's, for
    // the settings dialog; none with the reason when MIDI is not there at all.
    static std::vector<std::string> AvailablePorts(std::string& reason);

private:
    const MidiPortNames names_;
    mutable std::mutex mutex_; // guards which transport is open, not its use
    std::unique_ptr<MidiTransport> open_;
};

} // namespace zormidi

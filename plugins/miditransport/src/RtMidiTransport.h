#pragma once

#include "MidiTransport.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RtMidiIn;
class RtMidiOut;

namespace zormidi {

// A controller on an ALSA sequencer or JACK MIDI port, through RtMidi: the sequencer is looked in
// first, then a running JACK server. Ports are found by name:
// an exact match first, else the first port whose name contains the text (case ignored),
// since port names carry client numbers that change between sessions. RtMidi delivers input
// on its own thread; system exclusive is received, clock and active sensing are not.
class RtMidiTransport : public MidiTransport {
public:
    // label names this side's own ports on the MIDI graph ("<label> in", "<label> out").
    RtMidiTransport(std::string inPort, std::string outPort, std::string label = "MIDI");
    ~RtMidiTransport() override;
    RtMidiTransport(const RtMidiTransport&) = delete;
    RtMidiTransport& operator=(const RtMidiTransport&) = delete;

    bool Open(ReceiveHandler handler, std::string& reason) override;
    void Close() override;
    bool StillThere() override;
    void Send(const std::uint8_t* data, std::size_t size) override;
    std::string Describe() const override;

    // The MIDI ports a unit could be on (inputs and outputs, each name once), for the settings
    // dialog; none with the reason when MIDI is not there at all.
    static std::vector<std::string> AvailablePorts(std::string& reason);

    // The index of the port that a wanted name picks among names; -1 when none.
    static int MatchPort(const std::vector<std::string>& names, const std::string& wanted);

private:
    static void OnInput(double timeStamp, std::vector<unsigned char>* message, void* self);

    const std::string inPort_;
    const std::string outPort_;
    const std::string label_;
    ReceiveHandler handler_; // set before the input opens, read by RtMidi's thread
    mutable std::mutex mutex_;
    std::string system_; // "ALSA" or "JACK" while open
    std::unique_ptr<RtMidiIn> in_;
    std::unique_ptr<RtMidiOut> out_;
};

} // namespace zormidi

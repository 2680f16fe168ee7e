/*
 * Carries MIDI bytes between a surface unit and a pair of named ports through RtMidi. Open turns
 * the two port names into RtMidi's port numbers, installs the receive handler and only then
 * publishes both ends under the mutex, where Send finds the output. Input arrives on RtMidi's
 * thread and goes straight to the handler. Close takes both ends out under the lock but destroys
 * them outside it. RtMidi's exceptions are caught here and come back as a reason text, as false,
 * or not at all.
 */
#include "RtMidiTransport.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <cctype>

#include <unistd.h>

namespace zormackie {

namespace {

constexpr const char* kClientName = "zor surface host";
constexpr const char* kSequencerDevice = "/dev/snd/seq";

std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // plain char can hold in non-ASCII names.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// RtMidi reports problems through this instead of printing them; the device thread says
// what matters (waiting, connected, lost) itself.
void QuietErrors(RtMidiError::Type, const std::string&, void*) {}

template <typename Port>
std::vector<std::string> PortNames(Port& port)
{
    std::vector<std::string> names;
    const unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        // Our own ports (other units of this surface) are never a unit.
        std::string name = port.getPortName(i);
        // An own port becomes an empty name instead of being left out, so that a place in the list
        // still equals RtMidi's port number, which Open hands to openPort.
        names.push_back(name.rfind(kClientName, 0) == 0 ? std::string() : name);
    }
    return names;
}

// One whole MIDI message at data[0]; its length, 0 when it is cut short or not a message.
std::size_t MessageLength(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t status = data[0];
    if (status == 0xF0) {
        // A system exclusive message has no fixed length, so its end byte F7 is searched for and
        // counted in: F0 00 F7 gives 3.
        for (std::size_t i = 1; i < size; ++i)
            if (data[i] == 0xF7)
                return i + 1;
        return 0;
    }
    if (status < 0x80)
        return 0;
    // Channel messages have a status and two data bytes, except program change (Cx) and channel
    // pressure (Dx) with one: 90 3C 7F gives 3, D0 10 gives 2.
    std::size_t length = 3;
    if ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0)
        length = 2;
    else if (status >= 0xF0)
        length = 1;
    return length <= size ? length : 0;
}

} // namespace

RtMidiTransport::RtMidiTransport(std::string inPort, std::string outPort)
    : inPort_(std::move(inPort)), outPort_(std::move(outPort))
{
}

RtMidiTransport::~RtMidiTransport()
{
    Close();
}

std::string RtMidiTransport::Describe() const
{
    return inPort_ == outPort_ ? "MIDI port \"" + inPort_ + "\""
                               : "MIDI ports \"" + inPort_ + "\" (in) and \"" + outPort_ + "\" (out)";
}

std::vector<std::string> RtMidiTransport::AvailablePorts(std::string& reason)
{
    std::vector<std::string> names;
    if (::access(kSequencerDevice, R_OK | W_OK) != 0) {
        reason = std::string("no ALSA sequencer, ") + kSequencerDevice;
        return names;
    }
    try {
        RtMidiIn in(RtMidi::UNSPECIFIED, kClientName);
        in.setErrorCallback(QuietErrors, nullptr);
        RtMidiOut out(RtMidi::UNSPECIFIED, kClientName);
        out.setErrorCallback(QuietErrors, nullptr);
        // Input and output names are merged, each listed once, inputs first; the empty places of
        // own ports are skipped.
        for (std::vector<std::string> some : {PortNames(in), PortNames(out)})
            for (std::string& name : some)
                if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(std::move(name));
    } catch (const std::exception& error) {
        reason = std::string("MIDI unavailable: ") + error.what();
    }
    return names;
}

// Returns the place of the wanted name, or -1. An exact match anywhere wins over an earlier
// partial one: with "Desk Extra" and "Desk", "Desk" gives 1, while "desk" matches only in part,
// ignoring case, and gives 0.
int RtMidiTransport::MatchPort(const std::vector<std::string>& names, const std::string& wanted)
{
    if (wanted.empty())
        return -1;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted)
            return static_cast<int>(i);
    const std::string lowered = Lower(wanted);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty() && Lower(names[i]).find(lowered) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

void RtMidiTransport::OnInput(double, std::vector<unsigned char>* message, void* self)
{
    auto* transport = static_cast<RtMidiTransport*>(self);
    if (message && !message->empty() && transport->handler_)
        transport->handler_(message->data(), message->size());
}

bool RtMidiTransport::Open(ReceiveHandler handler, std::string& reason)
{
    // Ends any earlier connection first, so that RtMidi's thread is done with handler_ before it
    // is replaced below.
    Close();
    // Without the sequencer RtMidi cannot start and complains on stderr at every attempt.
    if (::access(kSequencerDevice, R_OK | W_OK) != 0) {
        reason = std::string("no ALSA sequencer, ") + kSequencerDevice;
        return false;
    }
    try {
        auto in = std::make_unique<RtMidiIn>(RtMidi::UNSPECIFIED, kClientName);
        in->setErrorCallback(QuietErrors, nullptr);
        auto out = std::make_unique<RtMidiOut>(RtMidi::UNSPECIFIED, kClientName);
        out->setErrorCallback(QuietErrors, nullptr);
        const int inIndex = MatchPort(PortNames(*in), inPort_);
        const int outIndex = MatchPort(PortNames(*out), outPort_);
        if (inIndex < 0 || outIndex < 0) {
            // When neither name is found, the input port is the one reported.
            reason = "no MIDI port named \"" + (inIndex < 0 ? inPort_ : outPort_) + "\"";
            return false;
        }
        // Must be set before openPort, since input can arrive on RtMidi's thread from then on.
        handler_ = std::move(handler);
        // Lets system exclusive through, which RtMidi drops by default, and leaves out timing and
        // active sensing messages.
        in->ignoreTypes(false, true, true);
        in->setCallback(OnInput, this);
        in->openPort(static_cast<unsigned>(inIndex), "Mackie in");
        out->openPort(static_cast<unsigned>(outIndex), "Mackie out");
        // Published only after both ports opened; if either throws, the locals clean up and the
        // members stay null. Until then Send finds no output and returns.
        std::lock_guard lock(mutex_);
        in_ = std::move(in);
        out_ = std::move(out);
        return true;
    } catch (const std::exception& error) {
        reason = std::string("MIDI unavailable: ") + error.what();
        return false;
    }
}

void RtMidiTransport::Close()
{
    // Emptying the members under the lock makes any later Send a no-op; a second Close finds both
    // null.
    std::unique_ptr<RtMidiIn> in;
    std::unique_ptr<RtMidiOut> out;
    {
        std::lock_guard lock(mutex_);
        in = std::move(in_);
        out = std::move(out_);
    }
    // Outside the lock: closing the input waits for RtMidi's thread, which may be on its way
    // through the core to Send.
    try {
        in.reset();
        out.reset();
    } catch (...) {
    }
}

bool RtMidiTransport::StillThere()
{
    try {
        // A fresh client lists the ports as they are now. The name is matched by the same rules as
        // in Open, and a failure to list counts as gone.
        RtMidiIn probe(RtMidi::UNSPECIFIED, kClientName);
        probe.setErrorCallback(QuietErrors, nullptr);
        return MatchPort(PortNames(probe), inPort_) >= 0;
    } catch (const std::exception&) {
        return false;
    }
}

void RtMidiTransport::Send(const std::uint8_t* data, std::size_t size)
{
    // Held while sending, so Close cannot take the output away in the middle of a message.
    std::lock_guard lock(mutex_);
    if (!out_ || !data)
        return;
    try {
        // RtMidi takes one message per call.
        std::size_t pos = 0;
        while (pos < size) {
            const std::size_t length = MessageLength(data + pos, size - pos);
            // A byte that starts no message, or a message cut short, ends the loop and drops the
            // rest of the buffer; nothing is kept for the next call. Data must therefore start
            // with a status byte.
            if (length == 0)
                break;
            out_->sendMessage(data + pos, length);
            pos += length;
        }
    } catch (const std::exception&) {
        // A port that went away; the device thread notices on its next look.
    }
}

} // namespace zormackie

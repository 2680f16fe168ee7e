#include "RtMidiTransport.h"

#include <rtmidi/RtMidi.h>

#include <jack/jack.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include <unistd.h>

namespace zormidi {

namespace {

constexpr const char* kClientName = "zor surface host";
constexpr const char* kSequencerDevice = "/dev/snd/seq";

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// RtMidi reports problems through this instead of printing them; the device thread says
// what matters (waiting, connected, lost) itself.
void QuietErrors(RtMidiError::Type, const std::string&, void*) {}
void QuietJack(const char*) {}

// The MIDI systems to look in, in order: the ALSA sequencer when the machine has one, then
// JACK when its server runs. missing says which are not among them and why.
std::vector<RtMidi::Api> Systems(std::string& missing)
{
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    const auto has = [&](RtMidi::Api api) { return std::find(compiled.begin(), compiled.end(), api) != compiled.end(); };
    std::vector<RtMidi::Api> systems;
    // Without the sequencer RtMidi's ALSA side cannot start and complains at every attempt.
    if (has(RtMidi::LINUX_ALSA) && ::access(kSequencerDevice, R_OK | W_OK) == 0)
        systems.push_back(RtMidi::LINUX_ALSA);
    else
        missing = std::string("no ALSA sequencer, ") + kSequencerDevice;
    if (has(RtMidi::UNIX_JACK)) {
        // The JACK library prints on stderr when no server runs, at every look for a port.
        static std::once_flag quiet;
        std::call_once(quiet, [] {
            jack_set_error_function(QuietJack);
            jack_set_info_function(QuietJack);
        });
        // RtMidi's JACK side loses memory at every look while no server runs: it is only
        // asked when one answers.
        if (jack_client_t* probe = jack_client_open(kClientName, JackNoStartServer, nullptr)) {
            jack_client_close(probe);
            systems.push_back(RtMidi::UNIX_JACK);
        } else {
            missing += missing.empty() ? "no JACK server" : "; no JACK server";
        }
    }
    return systems;
}

const char* SystemName(RtMidi::Api api)
{
    return api == RtMidi::UNIX_JACK ? "JACK" : "ALSA";
}

template <typename Port>
std::vector<std::string> PortNames(Port& port)
{
    std::vector<std::string> names;
    const unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        // Our own ports (other units of this surface) are never a unit.
        std::string name = port.getPortName(i);
        names.push_back(name.rfind(kClientName, 0) == 0 ? std::string() : name);
    }
    return names;
}

// One whole MIDI message at data[0]; its length, 0 when it is cut short or not a message.
std::size_t MessageLength(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t status = data[0];
    if (status == 0xF0) {
        for (std::size_t i = 1; i < size; ++i)
            if (data[i] == 0xF7)
                return i + 1;
        return 0;
    }
    if (status < 0x80)
        return 0;
    std::size_t length = 3;
    if ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0)
        length = 2;
    else if (status >= 0xF0)
        length = 1;
    return length <= size ? length : 0;
}

} // namespace

RtMidiTransport::RtMidiTransport(std::string inPort, std::string outPort, std::string label)
    : inPort_(std::move(inPort)), outPort_(std::move(outPort)), label_(std::move(label))
{
}

RtMidiTransport::~RtMidiTransport()
{
    Close();
}

std::string RtMidiTransport::Describe() const
{
    std::lock_guard lock(mutex_);
    const std::string on = system_.empty() ? "" : " on " + system_;
    return inPort_ == outPort_ ? "MIDI port \"" + inPort_ + "\"" + on
                               : "MIDI ports \"" + inPort_ + "\" (in) and \"" + outPort_ + "\" (out)" + on;
}

std::vector<std::string> RtMidiTransport::AvailablePorts(std::string& reason)
{
    std::vector<std::string> names;
    std::string missing;
    for (const RtMidi::Api api : Systems(missing)) {
        try {
            RtMidiIn in(api, kClientName);
            in.setErrorCallback(QuietErrors, nullptr);
            RtMidiOut out(api, kClientName);
            out.setErrorCallback(QuietErrors, nullptr);
            for (std::vector<std::string> some : {PortNames(in), PortNames(out)})
                for (std::string& name : some)
                    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
                        names.push_back(std::move(name));
        } catch (const std::exception& error) {
            reason = std::string("MIDI unavailable: ") + error.what();
        }
    }
    if (names.empty() && reason.empty())
        reason = missing;
    return names;
}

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
    Close();
    std::string missing, failed;
    const std::vector<RtMidi::Api> systems = Systems(missing);
    for (const RtMidi::Api api : systems) {
        try {
            auto in = std::make_unique<RtMidiIn>(api, kClientName);
            in->setErrorCallback(QuietErrors, nullptr);
            auto out = std::make_unique<RtMidiOut>(api, kClientName);
            out->setErrorCallback(QuietErrors, nullptr);
            const int inIndex = MatchPort(PortNames(*in), inPort_);
            const int outIndex = MatchPort(PortNames(*out), outPort_);
            if (inIndex < 0 || outIndex < 0)
                continue; // perhaps on the next system
            handler_ = handler; // a copy: a failing system leaves it for the next
            in->ignoreTypes(false, true, true);
            in->setCallback(OnInput, this);
            in->openPort(static_cast<unsigned>(inIndex), label_ + " in");
            out->openPort(static_cast<unsigned>(outIndex), label_ + " out");
            std::lock_guard lock(mutex_);
            in_ = std::move(in);
            out_ = std::move(out);
            system_ = SystemName(api);
            return true;
        } catch (const std::exception& error) {
            failed = std::string("MIDI unavailable: ") + error.what();
        }
    }
    if (!failed.empty())
        reason = failed;
    else if (systems.empty())
        reason = missing;
    else
        reason = "no MIDI port named \"" + inPort_ + "\"" + (inPort_ == outPort_ ? "" : " or \"" + outPort_ + "\"") +
                 (missing.empty() ? "" : " (" + missing + ")");
    return false;
}

void RtMidiTransport::Close()
{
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
    // Asked of the open output, which has no thread of its own: no new client a second on
    // the user's ALSA or JACK graph.
    std::lock_guard lock(mutex_);
    if (!out_)
        return false;
    try {
        return MatchPort(PortNames(*out_), outPort_) >= 0;
    } catch (const std::exception&) {
        return false;
    }
}

void RtMidiTransport::Send(const std::uint8_t* data, std::size_t size)
{
    std::lock_guard lock(mutex_);
    if (!out_ || !data)
        return;
    try {
        // RtMidi takes one message per call.
        std::size_t pos = 0;
        while (pos < size) {
            const std::size_t length = MessageLength(data + pos, size - pos);
            if (length == 0)
                break;
            out_->sendMessage(data + pos, length);
            pos += length;
        }
    } catch (const std::exception&) {
        // A port that went away; the device thread notices on its next look.
    }
}

} // namespace zormidi

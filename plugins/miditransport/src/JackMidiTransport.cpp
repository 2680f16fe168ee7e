#include "JackMidiTransport.h"

#include "MidiMessageLength.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <cstring>
#include <mutex>

namespace zormidi {

namespace {

void QuietJack(const char*) {}

void QuietOnce()
{
    // The JACK library prints on stderr when no server runs, at every look for a port.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        jack_set_error_function(QuietJack);
        jack_set_info_function(QuietJack);
    });
}

} // namespace

JackMidiTransport::JackMidiTransport(std::string inPort, std::string outPort, std::string clientName)
    : names_{std::move(inPort), std::move(outPort), std::move(clientName)}
{
}

JackMidiTransport::~JackMidiTransport()
{
    Close();
}

bool JackMidiTransport::ServerRuns()
{
    QuietOnce();
    if (jack_client_t* probe = jack_client_open("zor surface host probe", JackNoStartServer, nullptr)) {
        jack_client_close(probe);
        return true;
    }
    return false;
}

std::vector<MidiPortInfo> JackMidiTransport::Ports(jack_client_t* client, bool outputs)
{
    std::vector<MidiPortInfo> ports;
    const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, outputs ? JackPortIsOutput : JackPortIsInput);
    if (!names)
        return ports;
    const int aliasSize = jack_port_name_size();
    for (const char** name = names; *name; ++name) {
        jack_port_t* port = jack_port_by_name(client, *name);
        if (!port)
            continue;
        MidiPortInfo info;
        info.name = *name;
        info.hardware = (jack_port_flags(port) & JackPortIsPhysical) != 0;
        // This program's clients (every unit of every surface) start so.
        info.ours = jack_port_is_mine(client, port) || info.name.rfind(kOwnClientPrefix, 0) == 0;
        std::vector<char> a(static_cast<std::size_t>(aliasSize)), b(static_cast<std::size_t>(aliasSize));
        char* aliases[2] = {a.data(), b.data()};
        const int count = jack_port_get_aliases(port, aliases);
        for (int i = 0; i < count && i < 2; ++i)
            info.aliases.emplace_back(aliases[i]);
        ports.push_back(std::move(info));
    }
    jack_free(names);
    return ports;
}

std::string JackMidiTransport::Describe() const
{
    std::lock_guard lock(mutex_);
    if (!client_)
        return names_.Wanted();
    return MidiPortNames::Connected(theirOut_, theirIn_, hardware_, "JACK", jack_get_client_name(client_));
}

std::uint32_t JackMidiTransport::CableBytesPerSecond() const
{
    std::lock_guard lock(mutex_);
    return client_ && hardware_ ? kDinBytesPerSecond : 0;
}

bool JackMidiTransport::Open(ReceiveHandler handler, std::string& reason)
{
    Close();
    QuietOnce();
    jack_client_t* client = jack_client_open(names_.client.c_str(), JackNoStartServer, nullptr);
    if (!client) {
        reason = "no JACK server";
        return false;
    }
    const std::vector<MidiPortInfo> outputs = Ports(client, true);
    const std::vector<MidiPortInfo> inputs = Ports(client, false);
    int from = -1, to = -1;
    if (!names_.Choose(outputs, inputs, from, to, reason)) {
        jack_client_close(client);
        return false;
    }
    jack_port_t* in = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_port_t* out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_ringbuffer_t* ring = jack_ringbuffer_create(kRingBytes);
    if (!in || !out || !ring) {
        reason = "JACK refused the ports";
        if (ring)
            jack_ringbuffer_free(ring);
        jack_client_close(client);
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        client_ = client;
        in_ = in;
        out_ = out;
        ring_ = ring;
        theirOut_ = outputs[static_cast<std::size_t>(from)].name;
        theirIn_ = inputs[static_cast<std::size_t>(to)].name;
        hardware_ = outputs[static_cast<std::size_t>(from)].hardware && inputs[static_cast<std::size_t>(to)].hardware;
        handler_ = std::move(handler);
        shutDown_ = false;
    }
    processIn_ = in;
    processOut_ = out;
    processRing_ = ring;
    jack_set_process_callback(client, &JackMidiTransport::Process, this);
    jack_on_shutdown(client, &JackMidiTransport::Shutdown, this);
    if (jack_activate(client) != 0 || jack_connect(client, theirOut_.c_str(), jack_port_name(in)) != 0 ||
        jack_connect(client, jack_port_name(out), theirIn_.c_str()) != 0) {
        reason = "JACK did not connect \"" + theirOut_ + "\" and \"" + theirIn_ + "\"";
        Close();
        return false;
    }
    return true;
}

void JackMidiTransport::Close()
{
    jack_client_t* client;
    {
        std::lock_guard lock(mutex_);
        client = client_;
        client_ = nullptr;
        in_ = out_ = nullptr;
        ring_ = nullptr;
    }
    // Closing waits for the process thread, which may be on its way through the core to Send
    // (that takes the lock, so it must not be held here).
    if (client)
        jack_client_close(client);
    if (processRing_)
        jack_ringbuffer_free(processRing_);
    processIn_ = processOut_ = nullptr;
    processRing_ = nullptr;
}

bool JackMidiTransport::StillThere()
{
    std::lock_guard lock(mutex_);
    if (!client_ || shutDown_)
        return false;
    // By our connections, not by name: the client keeps every port it ever looked up by name,
    // so a look-up still finds the unit's ports after they went.
    return jack_port_connected_to(in_, theirOut_.c_str()) && jack_port_connected_to(out_, theirIn_.c_str());
}

void JackMidiTransport::Send(const std::uint8_t* data, std::size_t size)
{
    std::lock_guard lock(mutex_);
    if (!ring_ || !data)
        return;
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t length = MidiMessageLength(data + pos, size - pos);
        if (length == 0)
            break;
        const auto header = static_cast<std::uint32_t>(length);
        // A full ring (a server that stopped processing) drops the message whole.
        if (jack_ringbuffer_write_space(ring_) < sizeof header + length)
            break;
        jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(&header), sizeof header);
        jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(data + pos), length);
        pos += length;
    }
}

int JackMidiTransport::Process(std::uint32_t frames, void* arg)
{
    auto* self = static_cast<JackMidiTransport*>(arg);
    // The ports and the ring live until the client is closed, which waits for this callback.
    void* inBuffer = jack_port_get_buffer(self->processIn_, frames);
    const std::uint32_t count = jack_midi_get_event_count(inBuffer);
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, inBuffer, i) == 0 && event.size > 0 && self->handler_)
            self->handler_(event.buffer, event.size);
    }
    void* outBuffer = jack_port_get_buffer(self->processOut_, frames);
    jack_midi_clear_buffer(outBuffer);
    jack_ringbuffer_t* ring = self->processRing_;
    std::uint32_t header = 0;
    bool written = false;
    while (jack_ringbuffer_read_space(ring) >= sizeof header) {
        jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&header), sizeof header);
        // Send writes the length before the bytes, and this thread takes no lock: a message
        // whose bytes are not all there yet waits for the next cycle.
        if (jack_ringbuffer_read_space(ring) < sizeof header + header)
            break;
        jack_midi_data_t* slot =
            jack_midi_max_event_size(outBuffer) >= header ? jack_midi_event_reserve(outBuffer, 0, header) : nullptr;
        if (!slot && written)
            break; // the next cycle takes it
        jack_ringbuffer_read_advance(ring, sizeof header);
        if (slot)
            jack_ringbuffer_read(ring, reinterpret_cast<char*>(slot), header);
        else
            jack_ringbuffer_read_advance(ring, header); // larger than a whole cycle holds: dropped
        written = written || slot;
    }
    return 0;
}

void JackMidiTransport::Shutdown(void* arg)
{
    static_cast<JackMidiTransport*>(arg)->shutDown_ = true;
}

} // namespace zormidi

#include "JackMidiLink.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

namespace zorbench {

namespace {
constexpr std::size_t kRingBytes = 1 << 18;
}

JackMidiLink::JackMidiLink(const std::string& clientName, Mode mode) : mode_(mode)
{
    client_ = jack_client_open(clientName.c_str(), JackNoStartServer, nullptr);
    if (!client_)
        return;
    in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    toJack_ = jack_ringbuffer_create(kRingBytes);
    fromJack_ = jack_ringbuffer_create(kRingBytes);
    if (!in_ || !out_ || !toJack_ || !fromJack_)
        return;
    jack_set_process_callback(client_, &JackMidiLink::Process, this);
    jack_on_shutdown(client_, &JackMidiLink::Dropped, this);
    active_ = jack_activate(client_) == 0;
}

JackMidiLink::~JackMidiLink()
{
    // Closing waits for the process callback, which uses the rings.
    if (client_)
        jack_client_close(client_);
    if (toJack_)
        jack_ringbuffer_free(toJack_);
    if (fromJack_)
        jack_ringbuffer_free(fromJack_);
}

std::string JackMidiLink::InName() const
{
    return in_ ? jack_port_name(in_) : "";
}

std::string JackMidiLink::OutName() const
{
    return out_ ? jack_port_name(out_) : "";
}

bool JackMidiLink::ConnectTo(const JackMidiLink& other)
{
    return active_ && other.active_ && jack_connect(client_, OutName().c_str(), other.InName().c_str()) == 0 &&
           jack_connect(client_, other.OutName().c_str(), InName().c_str()) == 0;
}

void JackMidiLink::Send(const Bytes& message)
{
    const auto size = static_cast<std::uint32_t>(message.size());
    if (!active_ || size == 0 || jack_ringbuffer_write_space(toJack_) < sizeof size + size)
        return;
    jack_ringbuffer_write(toJack_, reinterpret_cast<const char*>(&size), sizeof size);
    jack_ringbuffer_write(toJack_, reinterpret_cast<const char*>(message.data()), size);
}

JackMidiLink::Bytes JackMidiLink::Receive(std::chrono::milliseconds timeout)
{
    if (!arrived_.try_acquire_for(timeout))
        return {};
    while (arrived_.try_acquire()) {
    }
    Bytes bytes(jack_ringbuffer_read_space(fromJack_));
    jack_ringbuffer_read(fromJack_, reinterpret_cast<char*>(bytes.data()), bytes.size());
    return bytes;
}

void JackMidiLink::Dropped(void* self)
{
    static_cast<JackMidiLink*>(self)->dropped_ = true;
}

int JackMidiLink::Process(jack_nframes_t frames, void* arg)
{
    auto* self = static_cast<JackMidiLink*>(arg);
    void* in = jack_port_get_buffer(self->in_, frames);
    void* out = jack_port_get_buffer(self->out_, frames);
    jack_midi_clear_buffer(out);
    const std::uint32_t count = jack_midi_get_event_count(in);
    bool got = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, in, i) != 0)
            continue;
        if (self->mode_ == Mode::Echo) {
            jack_midi_event_write(out, event.time, event.buffer, event.size);
        } else if (jack_ringbuffer_write_space(self->fromJack_) >= event.size) {
            jack_ringbuffer_write(self->fromJack_, reinterpret_cast<const char*>(event.buffer), event.size);
            got = true;
        }
    }
    if (got)
        self->arrived_.release();
    std::uint32_t size = 0;
    while (jack_ringbuffer_read_space(self->toJack_) >= sizeof size) {
        jack_ringbuffer_peek(self->toJack_, reinterpret_cast<char*>(&size), sizeof size);
        if (jack_ringbuffer_read_space(self->toJack_) < sizeof size + size)
            break; // Send is between the size and the bytes
        jack_midi_data_t* slot = jack_midi_event_reserve(out, 0, size);
        if (!slot)
            break; // the buffer is full: the next cycle
        jack_ringbuffer_read_advance(self->toJack_, sizeof size);
        jack_ringbuffer_read(self->toJack_, reinterpret_cast<char*>(slot), size);
    }
    return 0;
}

} // namespace zorbench

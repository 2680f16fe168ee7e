/*
 * Carries MIDI bytes between a receive handler and a pair of ALSA sequencer ports. Open chooses
 * and connects the ports, stores the handles under mutex_ and then starts the thread in Run, which
 * decodes incoming events and calls the handler. Send only queues bytes in pending_ and signals an
 * eventfd; the thread wakes and WritePending encodes and outputs them. Close raises stop_, wakes
 * and joins the thread, and only then frees the handles, because the thread works on copies of
 * them taken without further locking.
 */
#include "AlsaSeqMidiTransport.h"

#include "MidiMessageLength.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zormidi {

namespace {

constexpr const char* kSequencerDevice = "/dev/snd/seq";
// The largest system exclusive message taken or sent in one piece.
constexpr std::size_t kMaxMessage = 65536;

// A port a unit could be on: MIDI of some kind, and open to subscription in the direction.
bool Usable(unsigned capability, unsigned type, bool readable)
{
    const unsigned wanted = readable ? SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ
                                     : SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    const unsigned midi = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_APPLICATION;
    // All wanted capability bits must be set, but one of the MIDI type bits is enough: a port with
    // CAP_READ and no CAP_SUBS_READ is refused, since it could not be subscribed to.
    return (capability & wanted) == wanted && (type & midi) != 0 && !(capability & SND_SEQ_PORT_CAP_NO_EXPORT);
}

} // namespace

AlsaSeqMidiTransport::AlsaSeqMidiTransport(std::string inPort, std::string outPort, std::string clientName)
    : names_{std::move(inPort), std::move(outPort), std::move(clientName)}
{
}

AlsaSeqMidiTransport::~AlsaSeqMidiTransport()
{
    Close();
}

bool AlsaSeqMidiTransport::Available()
{
    // Asks for both directions because Open opens the sequencer duplex.
    return ::access(kSequencerDevice, R_OK | W_OK) == 0;
}

std::vector<MidiPortInfo> AlsaSeqMidiTransport::Ports(snd_seq_t* seq, bool readable)
{
    std::vector<MidiPortInfo> ports;
    const int own = snd_seq_client_id(seq);
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    // The query returns the next client above the one set, so -1 starts at client 0.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        if (id == SND_SEQ_CLIENT_SYSTEM)
            continue; // timer and announcements
        const std::string clientName = snd_seq_client_info_get_name(client);
        const bool kernel = snd_seq_client_info_get_type(client) == SND_SEQ_KERNEL_CLIENT;
        snd_seq_port_info_set_client(port, id);
        // Reset for each client; otherwise the search would go on from the last port number of the
        // client before.
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            const unsigned capability = snd_seq_port_info_get_capability(port);
            const unsigned type = snd_seq_port_info_get_type(port);
            if (!Usable(capability, type, readable))
                continue;
            MidiPortInfo info;
            info.name = clientName + ":" + snd_seq_port_info_get_name(port);
            // The address as aconnect and the like print it, also a name to give.
            info.aliases.push_back(std::to_string(id) + ":" + std::to_string(snd_seq_port_info_get_port(port)));
            // A device's port belongs to a kernel client; the kernel's "Midi Through" says
            // it is software.
            info.hardware = kernel && !(type & SND_SEQ_PORT_TYPE_SOFTWARE);
            // The id covers just the client behind this handle; other clients with the program's
            // prefix are found by name.
            info.ours = id == own || clientName.rfind(kOwnClientPrefix, 0) == 0;
            ports.push_back(std::move(info));
        }
    }
    return ports;
}

std::string AlsaSeqMidiTransport::Describe() const
{
    std::lock_guard lock(mutex_);
    if (!seq_)
        return names_.Wanted();
    return MidiPortNames::Connected(fromName_, toName_, hardware_, "the ALSA sequencer", names_.client);
}

std::uint32_t AlsaSeqMidiTransport::CableBytesPerSecond() const
{
    std::lock_guard lock(mutex_);
    return seq_ && hardware_ ? kDinBytesPerSecond : 0;
}

bool AlsaSeqMidiTransport::Open(ReceiveHandler handler, std::string& reason)
{
    // A second Open must first join the old thread: assigning to a joinable std::thread ends the
    // program.
    Close();
    if (!Available()) {
        reason = std::string("no ALSA sequencer, ") + kSequencerDevice;
        return false;
    }
    snd_seq_t* seq = nullptr;
    // Non-blocking, so that a full output pool comes back as -EAGAIN, which WritePending waits on
    // in short steps.
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
        reason = "the ALSA sequencer cannot be opened";
        return false;
    }
    snd_seq_set_client_name(seq, names_.client.c_str());
    // Listed before this client creates its port, so that port cannot appear among the choices.
    const std::vector<MidiPortInfo> readable = Ports(seq, true);
    const std::vector<MidiPortInfo> writable = Ports(seq, false);
    int from = -1, to = -1;
    if (!names_.Choose(readable, writable, from, to, reason)) {
        snd_seq_close(seq);
        return false;
    }
    // Reads back the address that Ports puts first among the aliases: "20:0" gives client 20, port
    // 0. Another alias placed before it would break this.
    const auto address = [](const MidiPortInfo& info) {
        Address a;
        std::sscanf(info.aliases.front().c_str(), "%d:%d", &a.client, &a.port);
        return a;
    };
    const Address source = address(readable[static_cast<std::size_t>(from)]);
    const Address dest = address(writable[static_cast<std::size_t>(to)]);
    const int port = snd_seq_create_simple_port(
        seq, "unit",
        SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // One clean-up serves each of these failures; closing the sequencer also removes the port and
    // a connection already made.
    if (port < 0 || wake < 0 || snd_seq_connect_from(seq, port, source.client, source.port) < 0 ||
        snd_seq_connect_to(seq, port, dest.client, dest.port) < 0) {
        reason = "the ALSA sequencer did not connect \"" + readable[static_cast<std::size_t>(from)].name + "\" and \"" +
                 writable[static_cast<std::size_t>(to)].name + "\"";
        if (wake >= 0)
            ::close(wake);
        snd_seq_close(seq);
        return false;
    }
    {
        // The members are set only once everything has succeeded, and before the thread starts,
        // since Run copies the handles at its beginning. stop_ must be cleared here because the
        // Close above has set it, and Run would leave at its first wake-up.
        std::lock_guard lock(mutex_);
        seq_ = seq;
        port_ = port;
        wake_ = wake;
        stop_ = false;
        pending_.clear();
        from_ = source;
        to_ = dest;
        fromName_ = readable[static_cast<std::size_t>(from)].name;
        toName_ = writable[static_cast<std::size_t>(to)].name;
        hardware_ = readable[static_cast<std::size_t>(from)].hardware && writable[static_cast<std::size_t>(to)].hardware;
    }
    thread_ = std::thread([this, handler = std::move(handler)] { Run(handler); });
    return true;
}

void AlsaSeqMidiTransport::Close()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // The thread sleeps in poll without a timeout, so setting stop_ is not enough: the write wakes
    // it to look. The join is made without the lock, which the thread itself takes, also when the
    // handler calls Send. For the same reason Close must not be called from the handler.
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        (void)!::write(wake_, &one, sizeof one);
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    if (seq_)
        snd_seq_close(seq_);
    if (wake_ >= 0)
        ::close(wake_);
    seq_ = nullptr;
    wake_ = port_ = -1;
    pending_.clear();
}

bool AlsaSeqMidiTransport::StillThere()
{
    std::lock_guard lock(mutex_);
    if (!seq_)
        return false;
    snd_seq_port_info_t* info;
    snd_seq_port_info_alloca(&info);
    // Asks by the numeric addresses kept from Open; either port missing counts as gone.
    return snd_seq_get_any_port_info(seq_, from_.client, from_.port, info) >= 0 &&
           snd_seq_get_any_port_info(seq_, to_.client, to_.port, info) >= 0;
}

void AlsaSeqMidiTransport::Send(const std::uint8_t* data, std::size_t size)
{
    if (!data || size == 0)
        return;
    std::lock_guard lock(mutex_);
    // The queue holds at most 16 * 65536 = 1048576 bytes; a call that would exceed this is dropped
    // whole, so no message is queued in part.
    if (!seq_ || stop_ || pending_.size() + size > 16 * kMaxMessage)
        return;
    pending_.insert(pending_.end(), data, data + size);
    // The eventfd adds up its writes, so several Sends before the thread wakes cost one wake-up,
    // and WritePending then takes all their bytes.
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
}

void AlsaSeqMidiTransport::WritePending()
{
    std::vector<std::uint8_t> bytes;
    snd_seq_t* seq;
    int port;
    {
        std::lock_guard lock(mutex_);
        // Takes the whole queue at once, leaving pending_ empty, so Send is not held up while
        // events are encoded and output.
        bytes.swap(pending_);
        seq = seq_;
        port = port_;
    }
    snd_midi_event_t* encoder = nullptr;
    if (bytes.empty() || snd_midi_event_new(kMaxMessage, &encoder) < 0)
        return;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t length = MidiMessageLength(bytes.data() + pos, bytes.size() - pos);
        if (length == 0)
            break;
        // Starts each message afresh, so nothing left from an incomplete one runs into the next.
        snd_midi_event_reset_encode(encoder);
        std::size_t done = 0;
        // One message can need several events: with the 65536-byte encoder, a system exclusive
        // message of 70000 bytes goes out as 65536 and then 4464.
        while (done < length) {
            snd_seq_event_t event;
            snd_seq_ev_clear(&event);
            const long used = snd_midi_event_encode(encoder, bytes.data() + pos + done, static_cast<long>(length - done), &event);
            if (used <= 0)
                break;
            done += static_cast<std::size_t>(used);
            if (event.type == SND_SEQ_EVENT_NONE)
                continue;
            // Addressed to the port's subscribers, which include the unit connected in Open, and
            // delivered directly, past the sequencer's queues.
            snd_seq_ev_set_source(&event, static_cast<unsigned char>(port));
            snd_seq_ev_set_subs(&event);
            snd_seq_ev_set_direct(&event);
            // Without blocking (the thread also reads): a full kernel pool is waited for briefly.
            for (int attempt = 0; snd_seq_event_output_direct(seq, &event) == -EAGAIN && attempt < 100; ++attempt)
                ::usleep(1000);
        }
        // Moves on by the full length even if encoding stopped early, so the next message still
        // starts at its own first byte.
        pos += length;
    }
    snd_midi_event_free(encoder);
}

void AlsaSeqMidiTransport::Run(ReceiveHandler handler)
{
    snd_seq_t* seq;
    int wake;
    {
        std::lock_guard lock(mutex_);
        // These copies stay valid for the whole loop, because Close frees the handles only after
        // joining this thread.
        seq = seq_;
        wake = wake_;
    }
    snd_midi_event_t* decoder = nullptr;
    if (snd_midi_event_new(kMaxMessage, &decoder) < 0)
        return;
    snd_midi_event_no_status(decoder, 1); // every message with its status byte
    std::vector<unsigned char> buffer(kMaxMessage);
    const int count = snd_seq_poll_descriptors_count(seq, POLLIN);
    // Slot 0 is the wake-up descriptor; the sequencer's own follow from slot 1.
    std::vector<pollfd> waiters(static_cast<std::size_t>(count) + 1);
    for (;;) {
        // Set anew with revents at 0, so a poll interrupted by a signal is not taken for a
        // wake-up.
        waiters[0] = {wake, POLLIN, 0};
        snd_seq_poll_descriptors(seq, waiters.data() + 1, static_cast<unsigned>(count), POLLIN);
        if (::poll(waiters.data(), waiters.size(), -1) < 0 && errno != EINTR)
            break;
        if (waiters[0].revents & POLLIN) {
            // Reading sets the eventfd back to 0; without it the next poll would return at once,
            // again and again.
            std::uint64_t value;
            (void)!::read(wake, &value, sizeof value);
            {
                std::lock_guard lock(mutex_);
                // Looked at before writing, so bytes still queued when Close is called are not
                // sent.
                if (stop_)
                    break;
            }
            WritePending();
        }
        // Emptied completely before the next poll: events already in the library's own buffer no
        // longer make the descriptor readable and would wait for a later one.
        while (snd_seq_event_input_pending(seq, 1) > 0) {
            snd_seq_event_t* event = nullptr;
            if (snd_seq_event_input(seq, &event) < 0 || !event)
                break;
            const long n = snd_midi_event_decode(decoder, buffer.data(), static_cast<long>(buffer.size()), event);
            // Events without a MIDI byte form give no positive length and are passed over. The
            // handler runs without the lock, so it may call Send.
            if (n > 0 && handler)
                handler(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    snd_midi_event_free(decoder);
}

} // namespace zormidi

#pragma once

// The far end of a unit on JACK MIDI, as a controller's driver or another program offers it,
// straight on the JACK library. What is sent goes out in the next process cycle as one event
// per Send; bytes received collect until taken. The process callback takes a mutex: the
// tests' server runs without real-time, so nothing there is hurt by waiting.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace zormackietest {

class JackMidiPort {
public:
    // Both ports on one client: "<client>:<ports> out" sends, "<client>:<ports> in" receives;
    // physical registers them as a device's, as JACK's hardware driver does.
    JackMidiPort(const std::string& client, const std::string& ports, bool physical)
    {
        const unsigned long flags = physical ? JackPortIsPhysical | JackPortIsTerminal : 0;
        Client& both = clients_[0];
        both.handle = jack_client_open(client.c_str(), JackNoStartServer, nullptr);
        if (!both.handle)
            return;
        both.out = jack_port_register(both.handle, (ports + " out").c_str(), JACK_DEFAULT_MIDI_TYPE,
                                      JackPortIsOutput | flags, 0);
        both.in = jack_port_register(both.handle, (ports + " in").c_str(), JACK_DEFAULT_MIDI_TYPE,
                                     JackPortIsInput | flags, 0);
        Activate(both);
        ok_ = both.out && both.in;
    }
    // Each port on a client of its own, client and port both called name, as a program with
    // separate clients for input and output offers them: "name:name" sends, and the second
    // client (JACK numbers it "name-01") receives.
    explicit JackMidiPort(const std::string& name)
    {
        ok_ = true;
        for (Client& client : clients_) {
            const bool sending = &client == &clients_[0];
            client.handle = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
            if (!client.handle) {
                ok_ = false;
                return;
            }
            (sending ? client.out : client.in) = jack_port_register(
                client.handle, name.c_str(), JACK_DEFAULT_MIDI_TYPE, sending ? JackPortIsOutput : JackPortIsInput, 0);
            Activate(client);
            ok_ = ok_ && (client.out || client.in);
        }
    }
    ~JackMidiPort()
    {
        for (Client& client : clients_)
            if (client.handle)
                jack_client_close(client.handle); // waits for its process callback
    }
    JackMidiPort(const JackMidiPort&) = delete;
    JackMidiPort& operator=(const JackMidiPort&) = delete;

    bool Ok() const { return ok_; }
    std::string OutName() const { return clients_[0].out ? jack_port_name(clients_[0].out) : ""; }
    std::string InName() const
    {
        for (const Client& client : clients_)
            if (client.in)
                return jack_port_name(client.in);
        return "";
    }

    void Send(const std::vector<std::uint8_t>& message)
    {
        std::lock_guard lock(mutex_);
        if (!message.empty())
            outbox_.push_back(message);
    }

    // Whatever came since the last take, after waiting up to timeout for something.
    std::vector<std::uint8_t> Take(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, timeout, [&] { return !received_.empty(); });
        std::vector<std::uint8_t> bytes;
        bytes.swap(received_);
        return bytes;
    }
    // All bytes ever received, taken or not.
    std::size_t Received() const
    {
        std::lock_guard lock(mutex_);
        return receivedTotal_;
    }

private:
    struct Client {
        JackMidiPort* owner = nullptr;
        jack_client_t* handle = nullptr;
        jack_port_t* out = nullptr;
        jack_port_t* in = nullptr;
    };

    void Activate(Client& client)
    {
        client.owner = this;
        jack_set_process_callback(client.handle, &JackMidiPort::Process, &client);
        jack_activate(client.handle);
    }

    static int Process(jack_nframes_t frames, void* arg)
    {
        const Client& client = *static_cast<Client*>(arg);
        JackMidiPort& self = *client.owner;
        std::lock_guard lock(self.mutex_);
        if (client.in) {
            void* in = jack_port_get_buffer(client.in, frames);
            const std::uint32_t count = jack_midi_get_event_count(in);
            for (std::uint32_t i = 0; i < count; ++i) {
                jack_midi_event_t event;
                if (jack_midi_event_get(&event, in, i) != 0)
                    continue;
                self.received_.insert(self.received_.end(), event.buffer, event.buffer + event.size);
                self.receivedTotal_ += event.size;
            }
            if (count > 0)
                self.cv_.notify_all();
        }
        if (client.out) {
            void* out = jack_port_get_buffer(client.out, frames);
            jack_midi_clear_buffer(out);
            // What does not fit into this cycle waits for the next.
            while (!self.outbox_.empty() &&
                   jack_midi_event_write(out, 0, self.outbox_.front().data(), self.outbox_.front().size()) == 0)
                self.outbox_.pop_front();
        }
        return 0;
    }

    Client clients_[2];
    bool ok_ = false;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::uint8_t> received_;
    std::size_t receivedTotal_ = 0;
    std::deque<std::vector<std::uint8_t>> outbox_;
};

} // namespace zormackietest

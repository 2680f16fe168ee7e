#pragma once

// The far end of a unit on JACK MIDI, as a controller's driver would offer it: an output and
// an input port, both named name, on clients of that name. Bytes received collect until
// taken; RtMidi delivers them on JACK's thread.

#include <rtmidi/RtMidi.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zormackietest {

class JackMidiPort {
public:
    explicit JackMidiPort(const std::string& name) : out_(RtMidi::UNIX_JACK, name), in_(RtMidi::UNIX_JACK, name)
    {
        out_.openVirtualPort(name);
        in_.ignoreTypes(false, true, true);
        in_.setCallback(&JackMidiPort::OnInput, this);
        in_.openVirtualPort(name);
    }
    ~JackMidiPort()
    {
        in_.closePort();
        out_.closePort();
    }
    JackMidiPort(const JackMidiPort&) = delete;
    JackMidiPort& operator=(const JackMidiPort&) = delete;

    void Send(const std::vector<std::uint8_t>& message) { out_.sendMessage(&message); }

    // Whatever came, after waiting up to timeout for something.
    std::vector<std::uint8_t> Take(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, timeout, [&] { return !received_.empty(); });
        std::vector<std::uint8_t> bytes;
        bytes.swap(received_);
        return bytes;
    }

private:
    static void OnInput(double, std::vector<unsigned char>* message, void* self)
    {
        auto* port = static_cast<JackMidiPort*>(self);
        std::lock_guard lock(port->mutex_);
        port->received_.insert(port->received_.end(), message->begin(), message->end());
        port->cv_.notify_all();
    }

    RtMidiOut out_;
    RtMidiIn in_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::uint8_t> received_;
};

} // namespace zormackietest

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zormidi {

// One controller's (or surface unit's) MIDI connection, both ways. Open connects when the port is there; received
// bytes go to the handler on the transport's own thread, in whatever pieces they arrive.
// Send may be called from any thread, also while the transport is closed (then nothing is
// sent). Open, Close and StillThere come from the device thread only.
class MidiTransport {
public:
    using ReceiveHandler = std::function<void(const std::uint8_t* data, std::size_t size)>;

    // DIN MIDI's rate: what a cable to a device carries.
    static constexpr std::uint32_t kDinBytesPerSecond = 3125;

    virtual ~MidiTransport() = default;

    // False with a reason for the user when the port is not (yet) there.
    virtual bool Open(ReceiveHandler handler, std::string& reason) = 0;
    // Returns once the handler can no longer be called.
    virtual void Close() = 0;
    // While open: false when the port went away.
    virtual bool StillThere() = 0;
    // Whole messages; a transport that needs them one by one splits them.
    virtual void Send(const std::uint8_t* data, std::size_t size) = 0;
    // What the user calls this connection ("MIDI port X-Touch", "UDP 127.0.0.1:9000").
    virtual std::string Describe() const = 0;
    // While open: the bytes per second the link carries when a cable is on it (a device's
    // port: DIN's rate), 0 when nothing but software is (a program's port, UDP): no pacing.
    virtual std::uint32_t CableBytesPerSecond() const { return 0; }
};

} // namespace zormidi

#pragma once

#include <cstdint>
#include <string>

namespace zormidi {

// One end of a raw-MIDI-over-UDP link. Only loopback addresses: a bridge to the network
// runs beside the surface, never inside it.
struct UdpEndpoint {
    std::uint32_t address = 0x7F000001; // host byte order
    std::uint16_t port = 0;

    // "127.0.0.1:9000".
    std::string Format() const;
    // False (out untouched) unless text is a 127.x.y.z address with a port 1..65535.
    static bool Parse(const std::string& text, UdpEndpoint& out);
    bool IsLoopback() const { return (address >> 24) == 127 && port != 0; }

    friend bool operator==(const UdpEndpoint&, const UdpEndpoint&) = default;
};

} // namespace zormidi

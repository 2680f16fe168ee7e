#pragma once

#include "UdpEndpoint.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zormackie {

// The Mackie surface's private settings text: "key=value" entries, one a line (';' also
// ends an entry, so that the text fits on a command line):
//   order=main,ext1          units from left to right: main and ext1..ext3, each at most once
//   main.transport=midi      midi (RtMidi: ALSA sequencer or JACK) or udp
//   main.port=X-Touch        midi: the port name (exact, else the first port containing it,
//   main.in=... main.out=... case ignored); in and out override it for one direction
//   main.local=127.0.0.1:9100  udp: where the surface listens (loopback only)
//   main.remote=127.0.0.1:9101 udp: the unit (or bridge); bytes from anywhere else are dropped
//   rate=3125                feedback bytes per second per unit (DIN MIDI's 3125; 0: no limit)
//   button.f1.command=...    the host command bound to a user button (and button.f1.data)
// Unknown keys and malformed values are skipped; what could not be read keeps its default.
struct MackieSettings {
    static constexpr std::size_t kMaxUnits = 4;
    static constexpr std::uint32_t kDinBytesPerSecond = 3125;

    enum class TransportKind { Midi, Udp };
    using Endpoint = zormidi::UdpEndpoint;
    struct Unit {
        TransportKind transport = TransportKind::Midi;
        std::string inPort;
        std::string outPort;
        Endpoint local;
        Endpoint remote;
        friend bool operator==(const Unit&, const Unit&) = default;
    };
    struct Button {
        std::string commandData;
        std::string commandID;
        friend bool operator==(const Button&, const Button&) = default;
    };

    // Unit names in order from left to right: "main", "ext1".."ext3".
    std::vector<std::string> order{"main"};
    // By unit name; every name in order has an entry.
    std::map<std::string, Unit> units;
    std::uint32_t bytesPerSecond = kDinBytesPerSecond;
    // By button identifier; only buttons with something bound.
    std::map<std::string, Button> buttons;

    MackieSettings();
    static MackieSettings Parse(const std::string& text);
    std::string Format() const;
    // The unit settings of a name, defaults when absent.
    Unit UnitFor(const std::string& name) const;
    bool SameTransports(const MackieSettings& other) const;

    static bool IsUnitName(const std::string& name);
    static bool IsExtender(const std::string& name) { return name != "main"; }
    static std::string FormatEndpoint(const Endpoint& endpoint);
    static bool ParseEndpoint(const std::string& text, Endpoint& out);

    friend bool operator==(const MackieSettings&, const MackieSettings&) = default;
};

} // namespace zormackie

#pragma once

#include "MackieDeviceProfile.h"
#include "MackieKeyProfile.h"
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
//   main.transport=midi      midi (ALSA sequencer or JACK) or udp
//   main.port=X-Touch        midi: the port name (exact, else the first port containing it,
//   main.in=... main.out=... case ignored); in and out override it for one direction
//   main.local=127.0.0.1:9100  udp: where the surface listens (loopback only)
//   main.remote=127.0.0.1:9101 udp: the unit (or bridge); bytes from anywhere else are dropped
//   main.pace=din            feedback pacing of the unit: din (3125 bytes/s), none, or bytes/s;
//                            by default din where a cable is (a device's MIDI port), none on a
//                            program's port and on UDP
//   rate=auto                every unit's pacing where it has no pace= (auto: as above)
//   profile=mcu              the device profile (MackieDeviceProfile), profile.rows=1 ... override
//   key.shift+f1=command:... the key profile (MackieKeyProfile); none: the default
//   button.f1.command=...    the host command bound to a user button (and button.f1.data)
// Unknown keys and malformed values are skipped; what could not be read keeps its default.
struct MackieSettings {
    static constexpr std::size_t kMaxUnits = 4;
    static constexpr std::uint32_t kDinBytesPerSecond = 3125;
    // Pacing as the transport has it: DIN's rate where a cable is, none elsewhere.
    static constexpr std::uint32_t kAutoRate = 0xFFFFFFFF;
    static constexpr std::uint32_t kMaxRate = 1000000;

    enum class TransportKind { Midi, Udp };
    using Endpoint = zormidi::UdpEndpoint;
    struct Unit {
        TransportKind transport = TransportKind::Midi;
        std::string inPort;
        std::string outPort;
        Endpoint local;
        Endpoint remote;
        std::uint32_t pace = kAutoRate;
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
    std::uint32_t bytesPerSecond = kAutoRate;
    MackieDeviceProfile device = MackieDeviceProfile::Default();
    // By canonical key ("shift+f1").
    std::map<std::string, MackieKeyBinding> keys;
    // By button identifier; only buttons with something bound.
    std::map<std::string, Button> buttons;

    MackieSettings();
    static MackieSettings Parse(const std::string& text);
    std::string Format() const;
    // The unit settings of a name, defaults when absent.
    Unit UnitFor(const std::string& name) const;
    bool SameTransports(const MackieSettings& other) const;
    // A unit's feedback bytes per second (0: unpaced), given what its transport carries.
    std::uint32_t PaceFor(const std::string& name, std::uint32_t cableBytesPerSecond) const;
    // "din", "none", "auto" or a number, as the settings text spells pacing.
    static bool ParsePace(const std::string& text, std::uint32_t& out);
    static std::string FormatPace(std::uint32_t pace);

    static bool IsUnitName(const std::string& name);
    static bool IsExtender(const std::string& name) { return name != "main"; }
    static std::string FormatEndpoint(const Endpoint& endpoint);
    static bool ParseEndpoint(const std::string& text, Endpoint& out);

    friend bool operator==(const MackieSettings&, const MackieSettings&) = default;
};

} // namespace zormackie

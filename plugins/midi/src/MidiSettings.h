#pragma once

#include "MidiBinding.h"
#include "UdpEndpoint.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zormidisurface {

// The generic MIDI surface's settings text: "key=value" entries, one a line (';' also ends an
// entry, so that the text fits on a command line):
//   transport=midi|udp        the ALSA sequencer or JACK, or raw MIDI over loopback UDP
//   port=nanoKONTROL2         midi: the port's name (exact, else the first containing it,
//   in=... out=...            case ignored); in and out override it for one direction
//   local=127.0.0.1:9200      udp: where the surface listens
//   remote=127.0.0.1:9201     udp: the controller (or bridge); bytes from elsewhere are dropped
//   rate=3125                 feedback bytes per second (DIN MIDI's 3125; 0: no limit)
//   bank=8                    strips per bank (1..64)
//   map=korg-nanokontrol2     a map file's name; without bind entries its bindings are loaded
//   bind=<binding>            the bindings, in order (MidiBinding's text form)
//   button.user1.command=...  the host command bound to a user button (and button.user1.data)
// and three that act once, for scripts, and are never written back:
//   add=<binding>             adds a binding; one of the same source and layer is replaced
//   delete=<source>|all       deletes the source's bindings (or all)
//   learn=<target>            the next control moved is bound to the target
// Unknown keys are skipped; a bad value is skipped and named in errors.
struct MidiSettings {
    static constexpr std::uint32_t kDinBytesPerSecond = 3125;
    static constexpr std::uint32_t kMaxBank = 64;
    static constexpr std::size_t kMaxBindings = 4096;

    enum class TransportKind { Midi, Udp };

    TransportKind transport = TransportKind::Midi;
    std::string inPort = "MIDI controller";
    std::string outPort = "MIDI controller";
    zormidi::UdpEndpoint local;
    zormidi::UdpEndpoint remote;
    std::uint32_t bytesPerSecond = kDinBytesPerSecond;
    std::uint32_t bankSize = 8;
    std::string map;
    std::vector<MidiBinding> bindings;
    struct Button {
        std::string commandData;
        std::string commandID;
        friend bool operator==(const Button&, const Button&) = default;
    };
    // By user button identifier ("user1".."user16"); only buttons with something bound.
    std::map<std::string, Button> buttons;

    // "user1".."user16"; false for anything else.
    static bool IsButtonID(const std::string& id);
    static MidiSettings Parse(const std::string& text);
    std::string Format() const;
    bool SameTransport(const MidiSettings& other) const;

    friend bool operator==(const MidiSettings&, const MidiSettings&) = default;
};

// What a settings text asks for besides the settings themselves.
struct MidiSettingsText {
    MidiSettings settings;
    bool hasBindings = false; // it had bind entries: they are the list
    bool hasMap = false;
    // add and delete entries, in the order given.
    struct Edit {
        enum class Kind { Add, Delete, DeleteAll } kind = Kind::Add;
        MidiBinding binding;
        MidiSource source;
    };
    std::vector<Edit> edits;
    bool learn = false;
    MidiTarget learnTarget;
    std::vector<std::string> errors;

    // Starting from base: what the text leaves unsaid keeps base's value.
    static MidiSettingsText Parse(const std::string& text, const MidiSettings& base);
};

// Adds a binding; an earlier one for the same source in the same layer goes.
void ReplaceBinding(std::vector<MidiBinding>& bindings, const MidiBinding& binding);
// Applies a text's add and delete entries to a binding list, in order.
void ApplyEdits(std::vector<MidiBinding>& bindings, const std::vector<MidiSettingsText::Edit>& edits);

} // namespace zormidisurface

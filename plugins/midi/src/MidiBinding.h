#pragma once

#include "MidiControlEvent.h"

#include <cstdint>
#include <map>
#include <string>

namespace zormidisurface {

// Where a control's messages come from: "note:1:60", "cc:1:7", "cc14:1:7" (CC 7 with its
// lower half CC 39), "nrpn:1:1234", "rpn:1:0", "pb:1" (pitch bend), "pc:1:5" (program 5).
// Channels are written 1..16.
struct MidiSource {
    MidiSourceKind kind = MidiSourceKind::Cc;
    std::uint8_t channel = 0; // 0..15
    std::uint16_t number = 0;

    std::string Format() const;
    static bool Parse(const std::string& text, MidiSource& out, std::string& why);
    static MidiSource Of(const MidiControlEvent& event) { return {event.kind, event.channel, event.number}; }
    // A key for lookup tables.
    std::uint32_t Key() const { return (static_cast<std::uint32_t>(kind) << 24) | (channel << 16) | number; }
    friend bool operator==(const MidiSource&, const MidiSource&) = default;
};

enum class MidiTargetKind : std::uint8_t {
    Play, Stop, Record, Pause, Rewind, Forward, Cycle, GotoStart, GotoEnd, MarkerNext, MarkerPrevious, MarkerAdd, Jog,
    Fader, Mute, Solo, RecordArm, Select, Parameter, Pan, Send, SendOn,
    Command, UserButton, BankLeft, BankRight, Shift,
};

// What a control does: "transport.play|stop|record|pause|rewind|forward|cycle|start|end|jog",
// "marker.next|previous|add"; "strip.N.fader|mute|solo|arm|select|eqP|pan|send.K|send.K.on"
// (N counts from 1 within the current bank; eqP is parameter P (1..) of the channel's EQ;
// pan and send K's level and on/off are the components the mixer names "Pan" or "Balance" and
// "Send K", wherever a channel has them), "selected.<same>" (the selected channel); "command:<id>"
// (any host command); "button.N" (user button N, 1..16: the command the application's button
// assignment binds to it); "bank.left", "bank.right", "shift" (the surface's own functions).
struct MidiTarget {
    static constexpr std::uint32_t kUserButtons = 16;

    MidiTargetKind kind = MidiTargetKind::Play;
    std::uint32_t strip = 0; // 1.. for strip targets (and the user button's number); 0: the selected channel
    std::uint32_t parameter = 0; // 0-based: the EQ parameter, or the send (0 is "Send 1")
    std::string command;

    std::string Format() const;
    static bool Parse(const std::string& text, MidiTarget& out, std::string& why);
    bool IsChannel() const { return kind >= MidiTargetKind::Fader && kind <= MidiTargetKind::SendOn; }
    // A value (fader, parameter, jog) rather than a key.
    bool IsContinuous() const
    {
        return kind == MidiTargetKind::Fader || kind == MidiTargetKind::Parameter || kind == MidiTargetKind::Pan ||
               kind == MidiTargetKind::Send || kind == MidiTargetKind::Jog;
    }
    // A key with a lit state the host reports (mute, play...).
    bool HasState() const;
    friend bool operator==(const MidiTarget&, const MidiTarget&) = default;
};

enum class MidiEncoding : std::uint8_t { Absolute, TwosComplement, SignMagnitude, Offset64 };
enum class MidiCurve : std::uint8_t { Linear, Log, Exp };
enum class MidiLayer : std::uint8_t { Base, Shift };

// One row of the map: a source, a target and how one becomes the other. Its text form is one
// line: "<source> <target> [key=value ...]" with the keys
//   encoding=abs|rel2c|relsm|rel64  absolute, or relative in two's complement, sign and
//                                   magnitude, or offset 64 (64 is no movement)
//   min=0 max=1 curve=lin|log|exp invert=yes   the target's range and the control's curve
//   mode=toggle|momentary           keys: a press flips the state, or holds it while held
//   pickup=yes                      soft takeover: the control moves the target only once it
//                                   has reached the target's value
//   step=0.01                       a relative control's change per click (jog: frames)
//   led=note:1:60|cc:1:16|none on=127 off=0   feedback: where the state or value goes (the
//                                   source itself by default) and a key's on and off values
//   layer=base|shift                active without or with shift held
struct MidiBinding {
    MidiSource source;
    MidiTarget target;
    MidiEncoding encoding = MidiEncoding::Absolute;
    float min = 0.0f;
    float max = 1.0f;
    MidiCurve curve = MidiCurve::Linear;
    bool invert = false;
    bool toggle = true;
    bool pickup = false;
    float step = 0.01f;
    bool feedback = true;
    MidiSource led; // when hasLed; else the source
    bool hasLed = false;
    std::uint8_t on = 127;
    std::uint8_t off = 0;
    MidiLayer layer = MidiLayer::Base;

    // The source and target fill the defaults of the rest (a transport key is momentary...).
    static MidiBinding Make(const MidiSource& source, const MidiTarget& target);
    std::string Format() const;
    static bool Parse(const std::string& text, MidiBinding& out, std::string& why);
    // The same from named fields (a map file's attributes): source, target and the keys above.
    static bool FromFields(const std::map<std::string, std::string>& fields, MidiBinding& out, std::string& why);

    // A raw absolute value (0..MaxValue) to the target's value, and back for feedback.
    float ToTarget(std::uint16_t raw) const;
    std::uint16_t ToRaw(float value) const;
    // The signed clicks of a relative value; 0 for an absolute binding.
    int Clicks(std::uint16_t raw) const;
    bool IsRelative() const { return encoding != MidiEncoding::Absolute; }
    const MidiSource& FeedbackAddress() const { return hasLed ? led : source; }
    // Whether the controller is sent anything for it: a value or a state, at its address.
    bool ShowsFeedback() const;

    friend bool operator==(const MidiBinding&, const MidiBinding&) = default;
};

} // namespace zormidisurface

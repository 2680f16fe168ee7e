/*
 * Translates MIDI bindings between text and values, and does the arithmetic that takes a
 * controller's raw value to a target value and back. A binding is a source, a target and optional
 * key=value settings; Parse cuts a line into fields and FromFields checks them, so fields from
 * elsewhere obey the same rules. Make supplies the defaults for a target: Format writes
 * differences from them and FromFields starts from them, which lets short texts read back
 * unchanged. The parsers assign their output only on success and otherwise explain the failure in
 * why. ToTarget and ToRaw must stay inverse to each other, step for step.
 */
#include "MidiBinding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>
#include <vector>

namespace zormidisurface {

namespace {

// One row serves both directions: Parse looks up the name, Format the kind. A renamed row
// therefore makes texts saved under the old name unreadable.
struct Named {
    const char* name;
    MidiTargetKind kind;
};

// Targets without a strip.
const Named kPlainTargets[] = {
    {"transport.play", MidiTargetKind::Play},       {"transport.stop", MidiTargetKind::Stop},
    {"transport.record", MidiTargetKind::Record},   {"transport.pause", MidiTargetKind::Pause},
    {"transport.rewind", MidiTargetKind::Rewind},   {"transport.forward", MidiTargetKind::Forward},
    {"transport.cycle", MidiTargetKind::Cycle},     {"transport.start", MidiTargetKind::GotoStart},
    {"transport.end", MidiTargetKind::GotoEnd},     {"transport.jog", MidiTargetKind::Jog},
    {"marker.next", MidiTargetKind::MarkerNext},    {"marker.previous", MidiTargetKind::MarkerPrevious},
    {"marker.add", MidiTargetKind::MarkerAdd},      {"bank.left", MidiTargetKind::BankLeft},
    {"bank.right", MidiTargetKind::BankRight},      {"shift", MidiTargetKind::Shift},
};

// The part after "strip.N." or "selected.".
const Named kChannelTargets[] = {
    {"fader", MidiTargetKind::Fader}, {"mute", MidiTargetKind::Mute},     {"solo", MidiTargetKind::Solo},
    {"arm", MidiTargetKind::RecordArm}, {"select", MidiTargetKind::Select}, {"pan", MidiTargetKind::Pan},
};

// Indexed by the value of MidiSourceKind, and Parse casts the index back, so the order must match
// the enum.
const char* const kSourceNames[] = {"note", "cc", "cc14", "nrpn", "rpn", "pb", "pc"};

// Both limits are inclusive and apply to the numbers as written, which count from 1.
constexpr std::uint32_t kMaxStrip = 1024;
constexpr std::uint32_t kMaxParameter = 64;

// Accepts decimal digits only, with nothing before or after: "+5", " 5" and "5x" all fail. An
// overflow is reported through ec. On failure out keeps its value.
bool Number(std::string_view text, std::uint32_t& out, std::uint32_t max)
{
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > max)
        return false;
    out = value;
    return true;
}

bool Float(const std::string& text, float& out)
{
    // from_chars for float is there in g++ 12; the locale plays no part.
    float value = 0;
    // from_chars also reads "inf" and "nan", hence the isfinite check; a NaN would slip through
    // range checks written as a rejection of too small or too large.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// The shortest text that reads back as the same float.
std::string FormatFloat(float value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Gives one part more than there are separators, empty ones included: "cc::7" gives "cc", "" and
// "7", and empty text gives one empty part. The parts are views into the caller's text and must
// not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

// Leaves out untouched when the word is none of the six.
bool Yes(const std::string& value, bool& out)
{
    if (value == "yes" || value == "true" || value == "1")
        out = true;
    else if (value == "no" || value == "false" || value == "0")
        out = false;
    else
        return false;
    return true;
}

// Bends 0..1 while keeping both ends in place. At x = 0.5, Log gives log10(5.5), about 0.74, and
// Exp gives about 0.24.
float Shape(MidiCurve curve, float x)
{
    switch (curve) {
    case MidiCurve::Log: return std::log10(1.0f + 9.0f * x);
    case MidiCurve::Exp: return (std::pow(10.0f, x) - 1.0f) / 9.0f;
    default: return x;
    }
}

// The inverse of Shape: each curve is undone with the other one's formula, so Log takes 0.74 back
// to about 0.5. A change to one function needs the matching change in the other.
float Unshape(MidiCurve curve, float y)
{
    switch (curve) {
    case MidiCurve::Log: return (std::pow(10.0f, y) - 1.0f) / 9.0f;
    case MidiCurve::Exp: return std::log10(1.0f + 9.0f * y);
    default: return y;
    }
}

} // namespace

std::string MidiSource::Format() const
{
    std::string out = kSourceNames[static_cast<int>(kind)];
    // Channels are held as 0..15 and written as 1..16: channel 0 with number 7 reads "cc:1:7".
    // Pitch bend has no number, so channel 2 gives just "pb:3".
    out += ":" + std::to_string(channel + 1);
    if (kind != MidiSourceKind::PitchBend)
        out += ":" + std::to_string(number);
    return out;
}

bool MidiSource::Parse(const std::string& text, MidiSource& out, std::string& why)
{
    const std::vector<std::string_view> parts = Split(text, ':');
    // Split returns at least one part, so parts[0] exists even for empty text.
    const auto name = std::find(std::begin(kSourceNames), std::end(kSourceNames), parts[0]);
    if (name == std::end(kSourceNames)) {
        why = "\"" + text + "\" is not a MIDI source (note, cc, cc14, nrpn, rpn, pb or pc, then :channel:number)";
        return false;
    }
    MidiSource source;
    source.kind = static_cast<MidiSourceKind>(name - std::begin(kSourceNames));
    const std::size_t wanted = source.kind == MidiSourceKind::PitchBend ? 2 : 3;
    std::uint32_t channel = 0, number = 0;
    // A 14-bit controller pairs number n with n + 32 for the low bits, so only 0..31 can be named.
    // Parameter numbers (nrpn, rpn) have 14 bits, the rest 7.
    const std::uint32_t maxNumber = source.kind == MidiSourceKind::Cc14 ? 31
                                    : source.kind == MidiSourceKind::Nrpn || source.kind == MidiSourceKind::Rpn ? 16383
                                                                                                              : 127;
    // The count is checked first, so that parts[1] and parts[2] are read only when they exist.
    // Channel 0 needs its own test because Number checks just the upper limit.
    if (parts.size() != wanted || !Number(parts[1], channel, 16) || channel == 0 ||
        (wanted == 3 && !Number(parts[2], number, maxNumber))) {
        why = "\"" + text + "\": give the channel (1..16)" +
              (wanted == 3 ? " and the number (0.." + std::to_string(maxNumber) + ")" : std::string());
        return false;
    }
    source.channel = static_cast<std::uint8_t>(channel - 1);
    source.number = static_cast<std::uint16_t>(number);
    out = source;
    return true;
}

// Tells which targets are on or off and so can light a key. Actions without a lasting state, such
// as bank and marker keys, and values such as a fader give false; ShowsFeedback relies on this.
bool MidiTarget::HasState() const
{
    switch (kind) {
    case MidiTargetKind::Play:
    case MidiTargetKind::Stop:
    case MidiTargetKind::Record:
    case MidiTargetKind::Pause:
    case MidiTargetKind::Rewind:
    case MidiTargetKind::Forward:
    case MidiTargetKind::Cycle:
    case MidiTargetKind::Mute:
    case MidiTargetKind::Solo:
    case MidiTargetKind::RecordArm:
    case MidiTargetKind::Select:
    case MidiTargetKind::SendOn:
    case MidiTargetKind::Shift: return true;
    default: return false;
    }
}

std::string MidiTarget::Format() const
{
    if (kind == MidiTargetKind::Command)
        return "command:" + command;
    // For a user button, strip holds the button's number, counted from 1, and not a channel strip.
    if (kind == MidiTargetKind::UserButton)
        return "button." + std::to_string(strip);
    for (const Named& named : kPlainTargets)
        if (named.kind == kind)
            return named.name;
    // Strip 0 stands for the selected channel. Parameters are held from 0 and written from 1: a
    // SendOn with strip 2 and parameter 1 becomes "strip.2.send.2.on".
    const std::string prefix = strip == 0 ? "selected." : "strip." + std::to_string(strip) + ".";
    if (kind == MidiTargetKind::Parameter)
        return prefix + "eq" + std::to_string(parameter + 1);
    if (kind == MidiTargetKind::Send || kind == MidiTargetKind::SendOn)
        return prefix + "send." + std::to_string(parameter + 1) + (kind == MidiTargetKind::SendOn ? ".on" : "");
    for (const Named& named : kChannelTargets)
        if (named.kind == kind)
            return prefix + named.name;
    // Reached by a kind that has no text form; Parse refuses the resulting empty string.
    return {};
}

bool MidiTarget::Parse(const std::string& text, MidiTarget& out, std::string& why)
{
    MidiTarget target;
    if (text.rfind("command:", 0) == 0) {
        target.kind = MidiTargetKind::Command;
        target.command = text.substr(8);
        // White space must be refused because MidiBinding::Parse splits its line there, and a
        // command containing it would not read back.
        if (target.command.empty() || target.command.size() > 256 ||
            target.command.find_first_of(" \t\r\n;") != std::string::npos) {
            why = "\"" + text + "\": give a command identifier without spaces";
            return false;
        }
        out = target;
        return true;
    }
    for (const Named& named : kPlainTargets) {
        if (text == named.name) {
            target.kind = named.kind;
            out = target;
            return true;
        }
    }
    if (text.rfind("button.", 0) == 0) {
        std::uint32_t number = 0;
        // Skips the seven characters of "button."; the number may run up to and including
        // kUserButtons, while 0 is refused separately.
        if (!Number(std::string_view(text).substr(7), number, kUserButtons) || number == 0) {
            why = "\"" + text + "\": user buttons are button.1..button." + std::to_string(kUserButtons);
            return false;
        }
        target.kind = MidiTargetKind::UserButton;
        target.strip = number;
        out = target;
        return true;
    }
    std::string_view rest;
    if (text.rfind("selected.", 0) == 0) {
        rest = std::string_view(text).substr(9);
    } else if (text.rfind("strip.", 0) == 0) {
        const std::string_view tail = std::string_view(text).substr(6);
        const std::size_t dot = tail.find('.');
        // Strip 0 is refused because Format uses that value for the selected channel, which has
        // its own spelling here.
        if (dot == std::string_view::npos || !Number(tail.substr(0, dot), target.strip, kMaxStrip) || target.strip == 0) {
            why = "\"" + text + "\": strips count from 1 (strip.1.fader)";
            return false;
        }
        rest = tail.substr(dot + 1);
    }
    // Still empty when neither prefix matched, or when nothing follows it as in "strip.3."; both
    // end at the general message below.
    if (!rest.empty()) {
        for (const Named& named : kChannelTargets) {
            if (rest == named.name) {
                target.kind = named.kind;
                out = target;
                return true;
            }
        }
        std::uint32_t parameter = 0;
        // "eq1" means parameter 0, so "eq0" is refused before the subtraction could wrap around.
        if (rest.rfind("eq", 0) == 0 && Number(rest.substr(2), parameter, kMaxParameter) && parameter > 0) {
            target.kind = MidiTargetKind::Parameter;
            target.parameter = parameter - 1;
            out = target;
            return true;
        }
        if (rest.rfind("send.", 0) == 0) {
            std::string_view number = rest.substr(5);
            // The suffix counts only when something stands before it: "2.on" leaves "2" with on
            // set, while ".on" alone stays whole and fails as a number.
            const bool on = number.size() > 3 && number.substr(number.size() - 3) == ".on";
            if (on)
                number.remove_suffix(3);
            if (Number(number, parameter, kMaxParameter) && parameter > 0) {
                target.kind = on ? MidiTargetKind::SendOn : MidiTargetKind::Send;
                target.parameter = parameter - 1;
                out = target;
                return true;
            }
        }
    }
    why = "\"" + text + "\" is not a target (such as transport.play, strip.1.fader, selected.mute, command:file.save)";
    return false;
}

// Builds a binding with the defaults for its target. Saved text leaves out whatever equals these,
// so changing a default here changes the meaning of texts already saved.
MidiBinding MidiBinding::Make(const MidiSource& source, const MidiTarget& target)
{
    MidiBinding binding;
    binding.source = source;
    binding.target = target;
    // Keys that act once per press, or while held, are not toggles; the channel states and
    // cycle are.
    switch (target.kind) {
    case MidiTargetKind::Mute:
    case MidiTargetKind::Solo:
    case MidiTargetKind::RecordArm:
    case MidiTargetKind::SendOn:
    case MidiTargetKind::Cycle: binding.toggle = true; break;
    default: binding.toggle = false;
    }
    // Other targets keep the step the struct starts with.
    if (target.kind == MidiTargetKind::Jog)
        binding.step = 1.0f;
    return binding;
}

std::string MidiBinding::Format() const
{
    // The defaults depend on the target, so they are made anew for comparison: a mute key writes
    // its mode only when momentary, a play key only when toggling.
    const MidiBinding defaults = Make(source, target);
    std::string out = source.Format() + " " + target.Format();
    // Indexed by the enum values; order and spelling must agree with the kNames lists in
    // FromFields.
    static const char* const kEncodings[] = {"abs", "rel2c", "relsm", "rel64"};
    static const char* const kCurves[] = {"lin", "log", "exp"};
    if (encoding != defaults.encoding)
        out += std::string(" encoding=") + kEncodings[static_cast<int>(encoding)];
    if (min != defaults.min)
        out += " min=" + FormatFloat(min);
    if (max != defaults.max)
        out += " max=" + FormatFloat(max);
    if (curve != defaults.curve)
        out += std::string(" curve=") + kCurves[static_cast<int>(curve)];
    if (invert)
        out += " invert=yes";
    if (toggle != defaults.toggle)
        out += toggle ? " mode=toggle" : " mode=momentary";
    if (pickup)
        out += " pickup=yes";
    if (step != defaults.step)
        out += " step=" + FormatFloat(step);
    // Feedback switched off takes precedence, so a separate led address is not written along with
    // "led=none".
    if (!feedback)
        out += " led=none";
    else if (hasLed)
        out += " led=" + led.Format();
    if (on != defaults.on)
        out += " on=" + std::to_string(on);
    if (off != defaults.off)
        out += " off=" + std::to_string(off);
    if (layer == MidiLayer::Shift)
        out += " layer=shift";
    return out;
}

// Splits at white space: the first word is the source, the second the target, and the rest are
// settings in any order. A repeated key keeps its last value.
bool MidiBinding::Parse(const std::string& text, MidiBinding& out, std::string& why)
{
    std::istringstream in(text);
    std::map<std::string, std::string> fields;
    std::string word;
    std::size_t index = 0;
    while (in >> word) {
        if (index == 0) {
            fields["source"] = word;
        } else if (index == 1) {
            fields["target"] = word;
        } else {
            const std::size_t eq = word.find('=');
            // A word needs a key before the "=", but an empty value passes: "min=" is stored here
            // and refused by FromFields as not a number.
            if (eq == std::string::npos || eq == 0) {
                why = "\"" + word + "\" is not key=value";
                return false;
            }
            fields[word.substr(0, eq)] = word.substr(eq + 1);
        }
        ++index;
    }
    if (index < 2) {
        why = "a binding needs a source and a target (cc:1:7 strip.1.fader)";
        return false;
    }
    return FromFields(fields, out, why);
}

// Source and target are parsed before the other fields because Make needs them for the defaults
// that those fields then override. One bad field fails the whole binding.
bool MidiBinding::FromFields(const std::map<std::string, std::string>& fields, MidiBinding& out, std::string& why)
{
    MidiSource source;
    MidiTarget target;
    const auto sourceText = fields.find("source");
    const auto targetText = fields.find("target");
    if (sourceText == fields.end() || targetText == fields.end()) {
        why = "a binding needs a source and a target";
        return false;
    }
    if (!MidiSource::Parse(sourceText->second, source, why) || !MidiTarget::Parse(targetText->second, target, why))
        return false;
    MidiBinding binding = Make(source, target);
    // The map hands out fields in key order, so the order in the text has no effect, and of
    // several bad fields the first by name is reported.
    for (const auto& [key, value] : fields) {
        bool good = true;
        // A name is accepted but not stored in the binding.
        if (key == "source" || key == "target" || key == "name") {
            continue;
        } else if (key == "encoding") {
            static const char* const kNames[] = {"abs", "rel2c", "relsm", "rel64"};
            const auto it = std::find(std::begin(kNames), std::end(kNames), value);
            good = it != std::end(kNames);
            if (good)
                binding.encoding = static_cast<MidiEncoding>(it - std::begin(kNames));
        } else if (key == "min" || key == "max") {
            float number = 0;
            // Each bound is checked alone, so min may exceed max; ToTarget and ToRaw then both run
            // through the range backwards.
            good = Float(value, number) && number >= 0.0f && number <= 1.0f;
            if (good)
                (key == "min" ? binding.min : binding.max) = number;
        } else if (key == "curve") {
            static const char* const kNames[] = {"lin", "log", "exp"};
            const auto it = std::find(std::begin(kNames), std::end(kNames), value);
            good = it != std::end(kNames);
            if (good)
                binding.curve = static_cast<MidiCurve>(it - std::begin(kNames));
        } else if (key == "invert") {
            good = Yes(value, binding.invert);
        } else if (key == "pickup") {
            good = Yes(value, binding.pickup);
        } else if (key == "mode") {
            // Here and in some other branches the value is stored even when it is bad. That has no
            // effect, since binding is a local that is dropped when good is false.
            good = value == "toggle" || value == "momentary";
            binding.toggle = value == "toggle";
        } else if (key == "step") {
            good = Float(value, binding.step) && binding.step > 0.0f && binding.step <= 10000.0f;
        } else if (key == "led") {
            if (value == "none") {
                binding.feedback = false;
            } else {
                // The source parser's own explanation is discarded in favour of the "not a good
                // value" message, which names the key.
                std::string ignored;
                good = MidiSource::Parse(value, binding.led, ignored);
                binding.hasLed = good;
            }
        } else if (key == "on" || key == "off") {
            std::uint32_t number = 0;
            // Number leaves 0 on failure, so the narrowing below sees nothing above 127.
            good = Number(value, number, 127);
            (key == "on" ? binding.on : binding.off) = static_cast<std::uint8_t>(number);
        } else if (key == "layer") {
            good = value == "base" || value == "shift";
            binding.layer = value == "shift" ? MidiLayer::Shift : MidiLayer::Base;
        } else {
            why = "\"" + key + "\" is not a binding setting";
            return false;
        }
        if (!good) {
            why = "\"" + key + "=" + value + "\" is not a good value";
            return false;
        }
    }
    out = binding;
    return true;
}

// Scales the raw value to 0..1, bends it, inverts it and fits it into min..max, in that order.
// Half travel with Log, invert and a range of 0.2..0.8 goes 0.5, 0.74, 0.26 and ends at about
// 0.356.
float MidiBinding::ToTarget(std::uint16_t raw) const
{
    float x = std::clamp(static_cast<float>(raw) / static_cast<float>(MaxValue(source.kind)), 0.0f, 1.0f);
    x = Shape(curve, x);
    if (invert)
        x = 1.0f - x;
    return min + (max - min) * x;
}

// Undoes ToTarget's steps in reverse order: 0.356 in the same binding goes back through 0.26 and
// 0.74 to about 0.5. The result is scaled to the range of the address that shows the feedback,
// which can differ in kind from the source when the binding has its own led.
std::uint16_t MidiBinding::ToRaw(float value) const
{
    // An empty range would divide by zero; it counts as position 0, which invert then turns into
    // 1. Values outside the range are held at its ends.
    float x = max == min ? 0.0f : std::clamp((value - min) / (max - min), 0.0f, 1.0f);
    if (invert)
        x = 1.0f - x;
    // Clamped again because rounding in the curve can land slightly outside 0..1, and the cast
    // below needs a value within the raw range.
    x = std::clamp(Unshape(curve, x), 0.0f, 1.0f);
    return static_cast<std::uint16_t>(std::lround(x * static_cast<float>(MaxValue(FeedbackAddress().kind))));
}

// Signed steps of a relative encoder, 0 for an absolute one. One step back is 127 in two's
// complement, 65 with a sign bit and 63 around an offset of 64.
int MidiBinding::Clicks(std::uint16_t raw) const
{
    const int value = raw & 0x7F; // relative encoders send 7-bit values
    switch (encoding) {
    case MidiEncoding::TwosComplement: return value < 64 ? value : value - 128;
    // Bit 6 is the sign and the low six bits are the count, so a message carries at most 63 steps
    // either way.
    case MidiEncoding::SignMagnitude: return (value & 0x40) ? -(value & 0x3F) : (value & 0x3F);
    case MidiEncoding::Offset64: return value - 64;
    default: return 0;
    }
}

// A program change source shows nothing. Continuous targets need an absolute control or a separate
// led address; others need an on/off state. Jog skips the continuous branch and gets false from
// HasState.
bool MidiBinding::ShowsFeedback() const
{
    if (!feedback || source.kind == MidiSourceKind::Program)
        return false;
    // An endless encoder with no ring shows nothing.
    if (target.IsContinuous() && target.kind != MidiTargetKind::Jog)
        return !IsRelative() || hasLed;
    return target.HasState();
}

} // namespace zormidisurface

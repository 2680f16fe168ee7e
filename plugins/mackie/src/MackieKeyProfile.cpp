#include "MackieKeyProfile.h"

#include "MackieButtonTable.h"
#include "MackieProtocol.h"

#include <algorithm>

namespace zormackie {

namespace {

const char* const kModifierNames[] = {"shift", "option", "control", "alt"};

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::vector<std::pair<std::string, std::uint8_t>> BuildKeys()
{
    std::vector<std::pair<std::string, std::uint8_t>> keys;
    // Strip keys on every unit, by strip 1..8.
    const std::pair<const char*, std::uint8_t> strips[] = {
        {"rec", mcu::kRecArm}, {"solo", mcu::kSolo}, {"mute", mcu::kMute}, {"select", mcu::kSelect}, {"vpot", mcu::kVPotPush}};
    for (const auto& [name, base] : strips)
        for (std::uint8_t s = 0; s < mcu::kStrips; ++s)
            keys.emplace_back(std::string(name) + std::to_string(s + 1), static_cast<std::uint8_t>(base + s));
    // The main unit's keys with a function of their own; the rest as the user buttons name them.
    const std::pair<const char*, std::uint8_t> fixed[] = {
        {"pan", mcu::kAssignPan},       {"plugin", mcu::kAssignPlugin},   {"eq", mcu::kAssignEq},
        {"bank_left", mcu::kBankLeft},  {"bank_right", mcu::kBankRight},  {"channel_left", mcu::kChannelLeft},
        {"channel_right", mcu::kChannelRight}, {"flip", mcu::kFlip},      {"name_value", mcu::kNameValue},
        {"smpte_beats", mcu::kSmpteBeats}, {"marker", mcu::kMarker},      {"nudge", mcu::kNudge},
        {"cycle", mcu::kCycle},         {"rewind", mcu::kRewind},         {"forward", mcu::kForward},
        {"stop", mcu::kStop},           {"play", mcu::kPlay},             {"record", mcu::kRecord},
        {"up", mcu::kUp},               {"down", mcu::kDown},             {"left", mcu::kLeft},
        {"right", mcu::kRight},
    };
    for (const auto& [name, note] : fixed)
        keys.emplace_back(name, note);
    for (std::size_t i = 0; i < MackieButtonTable::Count(); ++i)
        keys.emplace_back(MackieButtonTable::At(i).id, MackieButtonTable::At(i).note);
    return keys;
}

} // namespace

const std::vector<std::pair<std::string, std::uint8_t>>& MackieKeyProfile::Keys()
{
    static const std::vector<std::pair<std::string, std::uint8_t>> kKeys = BuildKeys();
    return kKeys;
}

const std::vector<std::string>& MackieKeyProfile::Functions()
{
    // The surface's own jobs, as the keys that have them do them.
    static const std::vector<std::string> kFunctions = {
        "play", "stop", "record", "cycle", "left", "right", "up", "down", "bank_left", "bank_right",
        "channel_left", "channel_right", "flip", "marker", "nudge", "pan", "send", "plugin", "eq",
        "smpte_beats", "global_view", "zoom", "scrub",
    };
    return kFunctions;
}

bool MackieKeyProfile::ParseKey(const std::string& text, std::uint8_t& note, std::uint8_t& modifiers)
{
    std::uint8_t held = 0;
    std::string rest = Trim(text);
    for (;;) {
        const std::size_t plus = rest.find('+');
        if (plus == std::string::npos)
            break;
        const std::string name = Trim(rest.substr(0, plus));
        const auto it = std::find(std::begin(kModifierNames), std::end(kModifierNames), name);
        if (it == std::end(kModifierNames))
            return false;
        held = static_cast<std::uint8_t>(held | (1u << (it - std::begin(kModifierNames))));
        rest = Trim(rest.substr(plus + 1));
    }
    for (const auto& [name, value] : Keys()) {
        if (name == rest) {
            note = value;
            modifiers = held;
            return true;
        }
    }
    return false;
}

std::string MackieKeyProfile::FormatKey(std::uint8_t note, std::uint8_t modifiers)
{
    std::string out;
    for (std::size_t i = 0; i < std::size(kModifierNames); ++i)
        if (modifiers & (1u << i))
            out += std::string(kModifierNames[i]) + "+";
    for (const auto& [name, value] : Keys())
        if (value == note)
            return out + name;
    return out + "?";
}

bool MackieKeyProfile::ParseBinding(const std::string& text, MackieKeyBinding& out)
{
    const std::string value = Trim(text);
    MackieKeyBinding binding;
    if (value == "none") {
        binding.kind = MackieKeyBinding::Kind::Nothing;
    } else if (value.rfind("command:", 0) == 0) {
        const std::string rest = value.substr(8);
        const std::size_t comma = rest.find(',');
        binding.kind = MackieKeyBinding::Kind::Command;
        binding.command = Trim(rest.substr(0, comma));
        if (comma != std::string::npos)
            binding.data = rest.substr(comma + 1);
        if (binding.command.empty())
            return false;
    } else if (value.rfind("function:", 0) == 0) {
        binding.kind = MackieKeyBinding::Kind::Function;
        binding.function = Trim(value.substr(9));
        const std::vector<std::string>& functions = Functions();
        if (std::find(functions.begin(), functions.end(), binding.function) == functions.end())
            return false;
    } else {
        return false;
    }
    out = binding;
    return true;
}

std::string MackieKeyProfile::FormatBinding(const MackieKeyBinding& binding)
{
    switch (binding.kind) {
    case MackieKeyBinding::Kind::Command:
        return "command:" + binding.command + (binding.data.empty() ? "" : "," + binding.data);
    case MackieKeyBinding::Kind::Function: return "function:" + binding.function;
    case MackieKeyBinding::Kind::Nothing: break;
    }
    return "none";
}

bool MackieKeyProfile::ParseList(const std::string& text, std::map<std::string, MackieKeyBinding>& out, std::string& why)
{
    std::map<std::string, MackieKeyBinding> bindings;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        const std::string entry = Trim(text.substr(start, end - start));
        start = end + 1;
        if (entry.empty())
            continue;
        const std::size_t eq = entry.find('=');
        std::uint8_t note = 0, modifiers = 0;
        MackieKeyBinding binding;
        if (eq == std::string::npos || !ParseKey(entry.substr(0, eq), note, modifiers)) {
            why = "\"" + Trim(entry.substr(0, eq)) + "\" is not a key (such as f1, shift+play, mute3)";
            return false;
        }
        if (!ParseBinding(entry.substr(eq + 1), binding)) {
            why = "\"" + Trim(entry.substr(eq + 1)) + "\" is not command:<id>, function:<name> or none";
            return false;
        }
        bindings[FormatKey(note, modifiers)] = binding;
    }
    out = std::move(bindings);
    return true;
}

std::string MackieKeyProfile::FormatList(const std::map<std::string, MackieKeyBinding>& bindings)
{
    std::string out;
    for (const auto& [key, binding] : bindings)
        out += (out.empty() ? "" : "; ") + key + "=" + FormatBinding(binding);
    return out;
}

} // namespace zormackie

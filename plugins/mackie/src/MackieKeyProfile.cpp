#include "MackieKeyProfile.h"

#include "MackieKeyTable.h"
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
    // Every key of the key table that has a name; a strip key by strip 1..8 ("mute3").
    std::vector<std::pair<std::string, std::uint8_t>> keys;
    for (std::size_t i = 0; i < MackieKeyTable::Count(); ++i) {
        const MackieKey& key = MackieKeyTable::At(i);
        if (!key.name)
            continue;
        if (!key.IsStrip()) {
            keys.emplace_back(key.name, key.note);
            continue;
        }
        for (std::uint8_t s = 0; s < mcu::kStrips; ++s)
            keys.emplace_back(std::string(key.name) + std::to_string(s + 1), static_cast<std::uint8_t>(key.note + s));
    }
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
    // The surface's own jobs, named after the keys that have them.
    static const std::vector<std::string> kFunctions = [] {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < MackieKeyTable::Count(); ++i)
            if (MackieKeyTable::At(i).IsFunction())
                names.emplace_back(MackieKeyTable::At(i).name);
        return names;
    }();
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

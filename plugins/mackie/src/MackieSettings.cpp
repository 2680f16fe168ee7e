/*
 * Turns the surface's settings text into a MackieSettings value and back, and works out from it
 * which ports and which feedback rate a unit gets. Parse starts from the defaults, takes the
 * entries one at a time and skips those it cannot use, then settles what depends on the whole
 * text: profile overrides, the place of the main unit, an entry for each unit in order, and
 * buttons left empty. Format writes the value out again as entries for Parse. Both get their units
 * through UnitFor, which fills in default port names where the map has no entry.
 */
#include "MackieSettings.h"

#include <mirvasdk/kit/SettingsText.h>

#include <algorithm>
#include <string_view>

namespace zormackie {

namespace {

constexpr const char* kDefaultPort = "Mackie";

using mirvasdk::kit::SettingsText;

// Entries on lines or between ';'; values may hold any text, line breaks, ';' and the
// escape character are escaped.
constexpr SettingsText kText = SettingsText::Semicolons();

bool ParseNumber(std::string_view text, std::uint32_t& out, std::uint32_t max)
{
    return SettingsText::ParseNumber(text, 0, max, out);
}

// Identifiers become part of a dotted key and Format writes them unescaped, so the set is kept to
// 1..32 of a-z, 0-9 and '_'. With no dot allowed, "button.a.b.command" gives the identifier "a.b"
// and is skipped.
bool ValidButtonID(std::string_view id)
{
    return !id.empty() && id.size() <= 32 &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

} // namespace

MackieSettings::MackieSettings()
{
    // The right side of an assignment runs first, so UnitFor looks before [] has made an entry.
    // The other way round it would find the blank entry and return empty port names.
    units["main"] = UnitFor("main");
}

bool MackieSettings::IsUnitName(const std::string& name)
{
    return name == "main" || name == "ext1" || name == "ext2" || name == "ext3";
}

// Returns a copy: a caller that changes it must put it back into units. Without an entry, main
// gets "Mackie" for both ports and ext2 gets "Mackie ext2".
MackieSettings::Unit MackieSettings::UnitFor(const std::string& name) const
{
    if (auto it = units.find(name); it != units.end())
        return it->second;
    Unit unit;
    unit.inPort = unit.outPort = name == "main" ? kDefaultPort : std::string(kDefaultPort) + " " + name;
    return unit;
}

// A unit's own pace counts as part of its transport here; the common rate, the device profile,
// keys and buttons do not.
bool MackieSettings::SameTransports(const MackieSettings& other) const
{
    return order == other.order && units == other.units;
}

std::string MackieSettings::FormatEndpoint(const Endpoint& endpoint)
{
    return endpoint.Format();
}

bool MackieSettings::ParseEndpoint(const std::string& text, Endpoint& out)
{
    return Endpoint::Parse(text, out);
}

// kAutoRate lies above kMaxRate, so no number in range can be mistaken for "auto".
bool MackieSettings::ParsePace(const std::string& text, std::uint32_t& out)
{
    if (text == "din")
        out = kDinBytesPerSecond;
    else if (text == "none")
        out = 0;
    else if (text == "auto")
        out = kAutoRate;
    else
        return ParseNumber(text, out, kMaxRate);
    return true;
}

std::string MackieSettings::FormatPace(std::uint32_t pace)
{
    // Numbers with a word of their own come back as that word: "3125" is formatted as "din" and
    // "0" as "none".
    return pace == kAutoRate ? "auto" : pace == 0 ? "none" : pace == kDinBytesPerSecond ? "din" : std::to_string(pace);
}

// The unit's own pace wins, then the common rate, then the cable's. 0 is a real setting and ends
// the search: with rate=din and main.pace=none, main gets 0 and ext1 gets 3125.
std::uint32_t MackieSettings::PaceFor(const std::string& name, std::uint32_t cableBytesPerSecond) const
{
    const Unit unit = UnitFor(name);
    if (unit.pace != kAutoRate)
        return unit.pace;
    return bytesPerSecond != kAutoRate ? bytesPerSecond : cableBytesPerSecond;
}

MackieSettings MackieSettings::Parse(const std::string& text)
{
    MackieSettings settings;
    // Held back until the loop is done, because a later profile= entry replaces the whole device
    // and would wipe overrides already applied.
    std::vector<std::pair<std::string, std::string>> overrides;
    for (const SettingsText::Entry& entry : kText.Entries(text)) {
        const std::string key(entry.key);
        const std::string value = kText.Unescape(entry.value);
        if (key == "order") {
            std::vector<std::string> order;
            bool valid = true;
            std::string_view rest(value);
            // One bad or repeated name rejects the whole list and the former order stays. Names
            // are not trimmed, so "main, ext1" fails on " ext1"; an empty value or a trailing
            // comma fails on the empty name.
            while (valid) {
                const std::size_t comma = rest.find(',');
                const std::string name(rest.substr(0, comma));
                valid = IsUnitName(name) && std::find(order.begin(), order.end(), name) == order.end();
                order.push_back(name);
                if (comma == std::string_view::npos)
                    break;
                rest = rest.substr(comma + 1);
            }
            if (valid && order.size() <= kMaxUnits)
                settings.order = order;
        } else if (key == "rate") {
            ParsePace(value, settings.bytesPerSecond);
        } else if (key == "profile") {
            if (const MackieDeviceProfile* profile = MackieDeviceProfile::ForName(value))
                settings.device = *profile;
        } else if (key.rfind("profile.", 0) == 0) {
            overrides.emplace_back(key.substr(8), value);
        } else if (key.rfind("key.", 0) == 0) {
            std::uint8_t note = 0, modifiers = 0;
            MackieKeyBinding binding;
            // Stored under the formatted key, not the text as given, so different spellings of one
            // key share an entry and the last one wins.
            if (MackieKeyProfile::ParseKey(key.substr(4), note, modifiers) && MackieKeyProfile::ParseBinding(value, binding))
                settings.keys[MackieKeyProfile::FormatKey(note, modifiers)] = binding;
        } else if (key.rfind("button.", 0) == 0) {
            const std::size_t dot = key.rfind('.');
            // For "button.f1.command" the last dot is at 9, so the identifier is the 2 characters
            // from 7, "f1". In "button.command" the last dot is at 6, the identifier comes out
            // empty and the entry is skipped.
            const std::string id = key.substr(7, dot > 7 ? dot - 7 : 0);
            const std::string field = key.substr(dot + 1);
            if (!ValidButtonID(id) || dot <= 7)
                continue;
            if (field == "command")
                settings.buttons[id].commandID = value;
            else if (field == "data")
                settings.buttons[id].commandData = value;
        } else if (const std::size_t dot = key.find('.'); dot != std::string::npos) {
            const std::string name = key.substr(0, dot);
            const std::string field = key.substr(dot + 1);
            if (!IsUnitName(name))
                continue;
            Unit unit = settings.UnitFor(name);
            if (field == "transport") {
                if (value == "midi")
                    unit.transport = TransportKind::Midi;
                else if (value == "udp")
                    unit.transport = TransportKind::Udp;
            } else if (field == "port") {
                // Sets both directions, so order matters: port=A then in=B gives in B and out A,
                // while in=B then port=A gives A for both.
                unit.inPort = unit.outPort = value;
            } else if (field == "in") {
                unit.inPort = value;
            } else if (field == "out") {
                unit.outPort = value;
            } else if (field == "local") {
                ParseEndpoint(value, unit.local);
            } else if (field == "remote") {
                ParseEndpoint(value, unit.remote);
            } else if (field == "pace") {
                ParsePace(value, unit.pace);
            }
            settings.units[name] = unit;
        }
    }
    // Overrides apply to the profile whatever the order they came in.
    for (const auto& [field, value] : overrides)
        settings.device.Override(field, value);
    // Extenders to the left: the main unit's strips come after theirs.
    if (settings.device.extendersLeft)
        std::stable_partition(settings.order.begin(), settings.order.end(), [](const std::string& name) { return IsExtender(name); });
    // Keeps the rule that every name in order has an entry, also for units the text only lists.
    for (const std::string& name : settings.order)
        settings.units[name] = settings.UnitFor(name);
    for (auto it = settings.buttons.begin(); it != settings.buttons.end();)
        it = it->second.commandID.empty() && it->second.commandData.empty() ? settings.buttons.erase(it) : std::next(it);
    return settings;
}

// Writes the units named in order, each with the fields of its current transport. A unit's pace is
// left out when it is auto, since that is what Parse assumes without it.
std::string MackieSettings::Format() const
{
    std::string out = "order=";
    for (std::size_t i = 0; i < order.size(); ++i)
        out += (i ? "," : "") + order[i];
    out += "\nrate=" + FormatPace(bytesPerSecond) + "\n";
    out += "profile=" + device.name + "\n";
    for (const std::string& entry : device.Overrides())
        out += "profile." + entry + "\n";
    for (const std::string& name : order) {
        const Unit unit = UnitFor(name);
        if (unit.transport == TransportKind::Udp) {
            out += name + ".transport=udp\n";
            out += name + ".local=" + FormatEndpoint(unit.local) + "\n";
            out += name + ".remote=" + FormatEndpoint(unit.remote) + "\n";
        } else {
            out += name + ".transport=midi\n";
            out += name + ".in=" + kText.Escape(unit.inPort) + "\n";
            out += name + ".out=" + kText.Escape(unit.outPort) + "\n";
        }
        if (unit.pace != kAutoRate)
            out += name + ".pace=" + FormatPace(unit.pace) + "\n";
    }
    for (const auto& [key, binding] : keys)
        out += "key." + key + "=" + kText.Escape(MackieKeyProfile::FormatBinding(binding)) + "\n";
    for (const auto& [id, button] : buttons)
        out += kText.ButtonLines("button." + id, button.commandData, button.commandID);
    return out;
}

} // namespace zormackie

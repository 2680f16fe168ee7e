#include "MidiSettings.h"

#include <mirvasdk/kit/SettingsText.h>

#include <algorithm>
#include <string_view>

namespace zormidisurface {

namespace {

using mirvasdk::kit::SettingsText;

// Entries on lines or between ';'; values may hold any text, line breaks, ';' and the
// escape character are escaped.
constexpr SettingsText kText = SettingsText::Semicolons();

bool Number(std::string_view text, std::uint32_t& out, std::uint32_t min, std::uint32_t max)
{
    return SettingsText::ParseNumber(text, min, max, out);
}

bool ValidMapName(const std::string& name)
{
    return !name.empty() && name.size() <= 64 && name[0] != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.';
           });
}

} // namespace

void ReplaceBinding(std::vector<MidiBinding>& bindings, const MidiBinding& binding)
{
    bindings.erase(std::remove_if(bindings.begin(), bindings.end(),
                                  [&](const MidiBinding& b) { return b.source == binding.source && b.layer == binding.layer; }),
                   bindings.end());
    bindings.push_back(binding);
}

void ApplyEdits(std::vector<MidiBinding>& bindings, const std::vector<MidiSettingsText::Edit>& edits)
{
    for (const MidiSettingsText::Edit& edit : edits) {
        switch (edit.kind) {
        case MidiSettingsText::Edit::Kind::Add: ReplaceBinding(bindings, edit.binding); break;
        case MidiSettingsText::Edit::Kind::DeleteAll: bindings.clear(); break;
        case MidiSettingsText::Edit::Kind::Delete:
            bindings.erase(std::remove_if(bindings.begin(), bindings.end(),
                                          [&](const MidiBinding& b) { return b.source == edit.source; }),
                           bindings.end());
            break;
        }
    }
}

bool MidiSettings::IsButtonID(const std::string& id)
{
    std::uint32_t number = 0;
    return id.rfind("user", 0) == 0 && id.size() <= 6 && id[4] != '0' &&
           Number(std::string_view(id).substr(4), number, 1, MidiTarget::kUserButtons);
}

bool MidiSettings::SameTransport(const MidiSettings& other) const
{
    return transport == other.transport && inPort == other.inPort && outPort == other.outPort &&
           local == other.local && remote == other.remote;
}

MidiSettings MidiSettings::Parse(const std::string& text)
{
    return MidiSettingsText::Parse(text, MidiSettings()).settings;
}

MidiSettingsText MidiSettingsText::Parse(const std::string& text, const MidiSettings& base)
{
    MidiSettingsText out;
    out.settings = base;
    MidiSettings& s = out.settings;
    std::vector<MidiBinding> bindings;
    for (const SettingsText::Entry& entry : kText.Entries(text)) {
        const std::string key(entry.key);
        const std::string value = kText.Unescape(entry.value);
        std::string why;
        const auto bad = [&](const std::string& reason) { out.errors.push_back(key + ": " + reason); };
        if (key == "transport") {
            if (value == "midi")
                s.transport = MidiSettings::TransportKind::Midi;
            else if (value == "udp")
                s.transport = MidiSettings::TransportKind::Udp;
            else
                bad("\"" + value + "\" is not midi or udp");
        } else if (key == "port") {
            s.inPort = s.outPort = value;
        } else if (key == "in") {
            s.inPort = value;
        } else if (key == "out") {
            s.outPort = value;
        } else if (key == "local" || key == "remote") {
            if (!zormidi::UdpEndpoint::Parse(value, key == "local" ? s.local : s.remote))
                bad("\"" + value + "\" is not a loopback address with a port");
        } else if (key == "rate") {
            if (!Number(value, s.bytesPerSecond, 0, 1000000))
                bad("\"" + value + "\" is not 0..1000000");
        } else if (key == "bank") {
            if (!Number(value, s.bankSize, 1, MidiSettings::kMaxBank))
                bad("\"" + value + "\" is not 1..64");
        } else if (key == "map") {
            if (value.empty() || ValidMapName(value)) {
                s.map = value;
                out.hasMap = true;
            } else {
                bad("\"" + value + "\" is not a map name");
            }
        } else if (key == "bind" || key == "add") {
            MidiBinding binding;
            if (!MidiBinding::Parse(value, binding, why)) {
                bad(why);
            } else if (key == "bind") {
                out.hasBindings = true;
                if (bindings.size() < MidiSettings::kMaxBindings)
                    ReplaceBinding(bindings, binding);
            } else {
                out.edits.push_back({MidiSettingsText::Edit::Kind::Add, binding, {}});
            }
        } else if (key == "delete") {
            MidiSource source;
            if (value == "all")
                out.edits.push_back({MidiSettingsText::Edit::Kind::DeleteAll, {}, {}});
            else if (MidiSource::Parse(value, source, why))
                out.edits.push_back({MidiSettingsText::Edit::Kind::Delete, {}, source});
            else
                bad(why);
        } else if (key.rfind("button.", 0) == 0) {
            const std::size_t dot = key.rfind('.');
            const std::string id = dot > 7 ? key.substr(7, dot - 7) : std::string();
            const std::string field = key.substr(dot + 1);
            if (!MidiSettings::IsButtonID(id) || (field != "command" && field != "data")) {
                bad("not a user button's command or data");
                continue;
            }
            (field == "command" ? s.buttons[id].commandID : s.buttons[id].commandData) = value;
            if (s.buttons[id] == MidiSettings::Button{})
                s.buttons.erase(id);
        } else if (key == "learn") {
            if (MidiTarget::Parse(value, out.learnTarget, why))
                out.learn = true;
            else
                bad(why);
        }
    }
    if (out.hasBindings)
        s.bindings = std::move(bindings);
    return out;
}

std::string MidiSettings::Format() const
{
    std::string out;
    if (transport == TransportKind::Udp) {
        out += "transport=udp\nlocal=" + local.Format() + "\nremote=" + remote.Format() + "\n";
    } else {
        out += "transport=midi\nin=" + kText.Escape(inPort) + "\nout=" + kText.Escape(outPort) + "\n";
    }
    out += "rate=" + std::to_string(bytesPerSecond) + "\nbank=" + std::to_string(bankSize) + "\n";
    if (!map.empty())
        out += "map=" + map + "\n";
    for (const MidiBinding& binding : bindings)
        out += "bind=" + kText.Escape(binding.Format()) + "\n";
    for (const auto& [id, button] : buttons)
        out += kText.ButtonLines("button." + id, button.commandData, button.commandID);
    return out;
}

} // namespace zormidisurface

#include "OscSettings.h"

#include "NetListen.h"
#include "OscFeedbackBits.h"

#include <mirvasdk/kit/NumberedButtons.h>
#include <mirvasdk/kit/SettingsText.h>
#include <zorrefapp/RefAppProfile.h>

#include <string_view>

namespace zorosc {

namespace {

using mirvasdk::kit::SettingsText;

// One entry per line; values may hold any text, line breaks, ';' and the escape character
// are escaped.
constexpr SettingsText kText = SettingsText::Lines();

bool ParseUnsigned(std::string_view text, std::uint32_t lo, std::uint32_t hi, std::uint32_t& out)
{
    return SettingsText::ParseNumber(text, lo, hi, out);
}

// "button<N>.data" / "button<N>.command" with N from 1 to 8.
constexpr mirvasdk::kit::NumberedButtons kButtons{OscSettings::kButtonCount};

} // namespace

OscSettings::OscSettings()
    : defaultFeedback(feedback::kDefault), gotoEndCommand(ZORREFAPP_COMMAND_GOTO_END),
      addMarkerCommand(ZORREFAPP_COMMAND_ADD_MARKER), removeMarkerCommand(ZORREFAPP_COMMAND_REMOVE_MARKER),
      saveCommand(ZORREFAPP_COMMAND_SAVE)
{
}

bool OscSettings::ParsePort(const std::string& text, bool allowZero, std::uint16_t& out, std::string* error)
{
    std::uint32_t value = 0;
    if (!ParseUnsigned(text, allowZero ? 0 : 1, 65535, value)) {
        if (error)
            *error = "\"" + text + "\" is not a port number (" + (allowZero ? "0" : "1") + "..65535)";
        return false;
    }
    out = static_cast<std::uint16_t>(value);
    return true;
}

OscSettings OscSettings::Parse(const std::string& text, const OscSettings& base, std::vector<std::string>* messages)
{
    OscSettings settings;
    const auto refuse = [&](std::string_view key, const std::string& why) {
        SettingsText::KeptPrevious(messages, key, why);
    };
    for (const SettingsText::Entry& entry : kText.Entries(text)) {
        const std::string_view key = entry.key;
        const std::string value(entry.value);
        std::string why;
        if (zornet::NetListen::ReadEntry(key, value, settings, base, refuse))
            continue;
        if (key == "feedback_port") {
            if (!ParsePort(value, true, settings.feedbackPort, &why)) {
                settings.feedbackPort = base.feedbackPort;
                refuse(key, why);
            }
        } else if (key == "max_clients") {
            if (!ParseUnsigned(value, 1, kMaxClientsLimit, settings.maxClients)) {
                settings.maxClients = base.maxClients;
                refuse(key, "\"" + value + "\" is not a number 1.." + std::to_string(kMaxClientsLimit));
            }
        } else if (key == "feedback") {
            if (!ParseUnsigned(value, 0, 0xFFFFFFu, settings.defaultFeedback)) {
                settings.defaultFeedback = base.defaultFeedback;
                refuse(key, "\"" + value + "\" is not a feedback selection");
            }
        } else if (key == "command.goto_end") {
            settings.gotoEndCommand = kText.Unescape(value);
        } else if (key == "command.add_marker") {
            settings.addMarkerCommand = kText.Unescape(value);
        } else if (key == "command.remove_marker") {
            settings.removeMarkerCommand = kText.Unescape(value);
        } else if (key == "command.save_state") {
            settings.saveCommand = kText.Unescape(value);
        } else if (key == "command.toggle_click") {
            settings.clickCommand = kText.Unescape(value);
        } else if (int i = kButtons.KeyIndex(key, ".data"); i >= 0) {
            settings.buttons[i].commandData = kText.Unescape(value);
        } else if (int j = kButtons.KeyIndex(key, ".command"); j >= 0) {
            settings.buttons[j].commandID = kText.Unescape(value);
        }
    }
    // Feedback to the surface's own port would come straight back in as commands.
    if (settings.feedbackPort != 0 && settings.feedbackPort == settings.port) {
        refuse("feedback_port", "the surface's own port " + std::to_string(settings.port) + " would read its own feedback");
        settings.feedbackPort = base.feedbackPort == settings.port ? 0 : base.feedbackPort;
    }
    return settings;
}

std::string OscSettings::Format() const
{
    std::string out = "port=" + zornet::NetListen::FormatListenPort(port) + "\n";
    out += "listen=" + listen + "\n";
    out += "allow=" + allow.Format() + "\n";
    out += "feedback_port=" + std::to_string(feedbackPort) + "\n";
    out += "max_clients=" + std::to_string(maxClients) + "\n";
    out += "feedback=" + std::to_string(defaultFeedback) + "\n";
    out += "command.goto_end=" + kText.Escape(gotoEndCommand) + "\n";
    out += "command.add_marker=" + kText.Escape(addMarkerCommand) + "\n";
    out += "command.remove_marker=" + kText.Escape(removeMarkerCommand) + "\n";
    out += "command.save_state=" + kText.Escape(saveCommand) + "\n";
    out += "command.toggle_click=" + kText.Escape(clickCommand) + "\n";
    for (std::size_t i = 0; i < buttons.size(); ++i)
        out += kText.ButtonLines(mirvasdk::kit::NumberedButtons::ID(i), buttons[i].commandData, buttons[i].commandID);
    return out;
}

} // namespace zorosc

#include "OscSettings.h"

#include <charconv>
#include <string_view>

namespace zorosc {

namespace {

// Values may hold any text; line breaks and the escape character itself are escaped so
// that one line stays one entry.
std::string Escape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Unescape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

bool ParsePort(std::string_view text, std::uint16_t& out, bool allowZero)
{
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > 65535 || (value == 0 && !allowZero))
        return false;
    out = static_cast<std::uint16_t>(value);
    return true;
}

// "button<N>.data" / "button<N>.command" with N from 1 to 8; returns the index or -1.
int ButtonIndex(std::string_view key, std::string_view suffix)
{
    if (key.size() != 7 + suffix.size() || key.substr(0, 6) != "button" || key.substr(7) != suffix)
        return -1;
    const char digit = key[6];
    if (digit < '1' || digit > '0' + static_cast<int>(OscSettings::kButtonCount))
        return -1;
    return digit - '1';
}

} // namespace

OscSettings OscSettings::Parse(const std::string& text)
{
    OscSettings settings;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (key == "port") {
            if (value == "auto")
                settings.port = 0; // any free port, chosen at each start
            else
                ParsePort(value, settings.port, false);
        } else if (key == "feedback_port") {
            ParsePort(value, settings.feedbackPort, true);
        } else if (int i = ButtonIndex(key, ".data"); i >= 0) {
            settings.buttons[i].commandData = Unescape(value);
        } else if (int j = ButtonIndex(key, ".command"); j >= 0) {
            settings.buttons[j].commandID = Unescape(value);
        }
    }
    return settings;
}

std::string OscSettings::Format() const
{
    std::string out = "port=" + (port == 0 ? std::string("auto") : std::to_string(port)) + "\n";
    out += "feedback_port=" + std::to_string(feedbackPort) + "\n";
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const std::string key = "button" + std::to_string(i + 1);
        if (!buttons[i].commandData.empty())
            out += key + ".data=" + Escape(buttons[i].commandData) + "\n";
        if (!buttons[i].commandID.empty())
            out += key + ".command=" + Escape(buttons[i].commandID) + "\n";
    }
    return out;
}

} // namespace zorosc

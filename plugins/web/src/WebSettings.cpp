#include "WebSettings.h"

#include "NetListen.h"

#include <mirvasdk/kit/NumberedButtons.h>
#include <mirvasdk/kit/SettingsText.h>

#include <random>
#include <string_view>

namespace zorweb {

namespace {

using mirvasdk::kit::SettingsText;

// One entry per line; values may hold any text, line breaks, ';' and the escape character
// are escaped.
constexpr SettingsText kText = SettingsText::Lines();

// "button<N>.data" / "button<N>.command" with N from 1 to 8.
constexpr mirvasdk::kit::NumberedButtons kButtons{WebSettings::kButtonCount};

} // namespace

bool WebSettings::NeedsToken() const
{
    return pairingAlways || !zornet::NetListen::IsLoopback(listen);
}

std::string WebSettings::NewToken()
{
    std::random_device random;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    while (token.size() < kTokenLength) {
        const unsigned bits = random();
        for (int i = 0; i < 8 && token.size() < kTokenLength; ++i)
            token += kHex[(bits >> (4 * i)) & 0xF];
    }
    return token;
}

bool WebSettings::ValidToken(const std::string& token)
{
    return token.size() >= 16 && token.size() <= 128 &&
           token.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

std::string WebSettings::PageAddress(std::uint16_t boundPort) const
{
    // The any-address is where the surface listens, not where a browser finds it.
    const bool any = listen == "0.0.0.0" || listen == "::";
    const std::string host = any ? "HOST" : listen;
    std::string out = "http://" + zornet::NetListen::HostPort(host, boundPort) + "/";
    if (NeedsToken())
        out += "?token=" + token;
    return out;
}

WebSettings WebSettings::Parse(const std::string& text, const WebSettings& base, std::vector<std::string>* messages)
{
    WebSettings settings;
    // What the text does not set keeps base's value only for the token: it must survive a
    // settings text written by hand without it.
    settings.token = base.token;
    const auto refuse = [&](std::string_view key, const std::string& why) {
        SettingsText::KeptPrevious(messages, key, why);
    };
    for (const SettingsText::Entry& entry : kText.Entries(text)) {
        const std::string_view key = entry.key;
        const std::string value(entry.value);
        if (zornet::NetListen::ReadEntry(key, value, settings, base, refuse))
            continue;
        if (key == "token") {
            if (value.empty() || ValidToken(value))
                settings.token = value;
            else
                refuse(key, "a token is 16 to 128 hex digits");
        } else if (key == "pairing") {
            if (value == "always" || value == "auto")
                settings.pairingAlways = value == "always";
            else {
                settings.pairingAlways = base.pairingAlways;
                refuse(key, "\"" + value + "\" is neither always nor auto");
            }
        } else if (key == "max_clients") {
            if (!SettingsText::ParseNumber(value, 1, kMaxClientsLimit, settings.maxClients)) {
                refuse(key, "\"" + value + "\" is not a number 1.." + std::to_string(kMaxClientsLimit));
                settings.maxClients = base.maxClients;
            }
        } else if (int i = kButtons.KeyIndex(key, ".data"); i >= 0) {
            settings.buttons[i].commandData = kText.Unescape(value);
        } else if (int j = kButtons.KeyIndex(key, ".command"); j >= 0) {
            settings.buttons[j].commandID = kText.Unescape(value);
        }
    }
    return settings;
}

std::string WebSettings::Format() const
{
    std::string out = "port=" + zornet::NetListen::FormatListenPort(port) + "\n";
    out += "listen=" + listen + "\n";
    out += "allow=" + allow.Format() + "\n";
    out += "token=" + token + "\n";
    out += std::string("pairing=") + (pairingAlways ? "always" : "auto") + "\n";
    out += "max_clients=" + std::to_string(maxClients) + "\n";
    for (std::size_t i = 0; i < buttons.size(); ++i)
        out += kText.ButtonLines(mirvasdk::kit::NumberedButtons::ID(i), buttons[i].commandData, buttons[i].commandID);
    return out;
}

} // namespace zorweb

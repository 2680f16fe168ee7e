#pragma once

#include "NetAllowList.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zorweb {

// The browser surface's private settings text: one "key=value" entry a line, or entries
// separated by ';' in a text of one line (port=8080;listen=0.0.0.0;allow=192.168.1.0/24).
// Unknown keys and malformed lines are skipped; a bad value keeps the value before, with a
// message saying why.
struct WebSettings {
    static constexpr std::uint16_t kDefaultPort = 8080;
    static constexpr std::size_t kButtonCount = 8;
    static constexpr std::uint32_t kMaxClientsLimit = 64;
    static constexpr std::size_t kTokenLength = 32;

    struct Button {
        std::string commandData;
        std::string commandID;
        friend bool operator==(const Button&, const Button&) = default;
    };

    // 0 ("port=auto"): any free port, chosen by the system each time the surface listens.
    std::uint16_t port = kDefaultPort;
    std::string listen = "127.0.0.1";
    // Clients served; empty: loopback only.
    zornet::NetAllowList allow;
    // The pairing token a page off loopback must carry (hex); made when first needed.
    std::string token;
    // "pairing=always": the token is asked on loopback too (other users of a shared machine
    // reach loopback as well); "pairing=auto": only off loopback.
    bool pairingAlways = false;
    // Open WebSockets at once; more are refused.
    std::uint32_t maxClients = 8;
    std::array<Button, kButtonCount> buttons;

    static WebSettings Parse(const std::string& text, const WebSettings& base, std::vector<std::string>* messages);
    static WebSettings Parse(const std::string& text) { return Parse(text, WebSettings(), nullptr); }
    std::string Format() const;

    // Off loopback (or with pairing=always) every page and WebSocket must carry the token.
    bool NeedsToken() const;
    // A new random token (kTokenLength hex digits).
    static std::string NewToken();
    static bool ValidToken(const std::string& token);
    // The address a browser opens: http://HOST:PORT/ with ?token=... when one is needed.
    std::string PageAddress(std::uint16_t boundPort) const;

    friend bool operator==(const WebSettings&, const WebSettings&) = default;
};

} // namespace zorweb

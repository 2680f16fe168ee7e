#pragma once

#include "NetAllowList.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zorosc {

// The OSC surface's private settings text: one "key=value" entry each, on lines of their
// own or separated by ';' (port=3819;listen=0.0.0.0;allow=192.168.1.0/24). Unknown keys and
// malformed lines are skipped; a key with a bad value keeps the value it had before (with a
// message saying why), so a damaged text still yields usable settings.
struct OscSettings {
    static constexpr std::uint16_t kDefaultPort = 3819;
    static constexpr std::size_t kButtonCount = 8;
    static constexpr std::uint32_t kMaxClientsLimit = 64;
    static constexpr const char* kDefaultListen = "127.0.0.1";

    struct Button {
        std::string commandData;
        std::string commandID;
        friend bool operator==(const Button&, const Button&) = default;
    };

    // 0 ("port=auto"): any free port, chosen by the system each time the surface listens.
    std::uint16_t port = kDefaultPort;
    // The address the surface binds; anything but loopback is opt-in.
    std::string listen = kDefaultListen;
    // Clients served; empty: loopback only.
    zornet::NetAllowList allow;
    // 0: each client's feedback goes to the port it sends from (or the one /set_surface names).
    std::uint16_t feedbackPort = 0;
    std::uint32_t maxClients = 8;
    // Feedback selection of a client that has not sent /set_surface (the /set_surface bits).
    std::uint32_t defaultFeedback;
    // Host commands behind the addresses that have no transport entry of their own.
    std::string gotoEndCommand, addMarkerCommand, removeMarkerCommand, saveCommand, clickCommand;
    std::array<Button, kButtonCount> buttons;

    OscSettings();

    // Reads text over the defaults; a bad value keeps base's value and adds a message.
    static OscSettings Parse(const std::string& text, const OscSettings& base, std::vector<std::string>* messages);
    static OscSettings Parse(const std::string& text) { return Parse(text, OscSettings(), nullptr); }
    std::string Format() const;

    // A field check shared with the settings dialog; false with a message. The listen port
    // and address read as every network surface's do (zornet::NetListen).
    static bool ParsePort(const std::string& text, bool allowZero, std::uint16_t& out, std::string* error);

    friend bool operator==(const OscSettings&, const OscSettings&) = default;
};

} // namespace zorosc

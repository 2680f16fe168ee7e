#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zorosc {

// The OSC surface's private settings text: one "key=value" line each for the listening
// port, an optional fixed feedback port and the commands bound to the eight user buttons.
// Unknown keys and malformed lines are skipped, so a damaged text still yields usable
// settings; what could not be read keeps its default.
struct OscSettings {
    static constexpr std::uint16_t kDefaultPort = 3819;
    static constexpr std::size_t kButtonCount = 8;

    struct Button {
        std::string commandData;
        std::string commandID;
        friend bool operator==(const Button&, const Button&) = default;
    };

    // 0 ("port=auto"): any free port, chosen by the system each time the surface listens.
    std::uint16_t port = kDefaultPort;
    // 0: feedback goes to the client that last wrote to the surface.
    std::uint16_t feedbackPort = 0;
    std::array<Button, kButtonCount> buttons;

    static OscSettings Parse(const std::string& text);
    std::string Format() const;

    friend bool operator==(const OscSettings&, const OscSettings&) = default;
};

} // namespace zorosc

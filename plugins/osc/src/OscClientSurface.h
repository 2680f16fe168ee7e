#pragma once

#include "OscPeer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorosc {

// One OSC client as the surface sees it: where it sends from, how it set itself up with
// /set_surface and what it was last told, so that only changes go out to it.
struct OscClientSurface {
    static constexpr std::uint32_t kDefaultBankSize = 8;

    struct StripCache {
        std::optional<std::string> name;
        std::optional<float> fader, gain, trim, pan, meter, signal;
        std::optional<std::int32_t> leds;
        std::optional<float> mute, solo, rec, select;
    };

    OscPeer source;
    std::uint64_t serial = 0;     // order of arrival, for dropping the oldest idle client
    std::uint64_t lastHeardMs = 0;
    std::uint16_t feedbackPort = 0; // from /set_surface; 0: the settings' or the sender's port
    std::uint32_t bankSize = kDefaultBankSize; // 0: every channel
    std::uint32_t bankOffset = 0;
    std::uint32_t stripTypes = 0;
    std::uint32_t feedback = 0;
    std::uint32_t gainMode = 0; // bit 0: gain in dB instead of fader positions
    std::uint32_t sendPageSize = 0, pluginPageSize = 0;
    std::uint32_t generation = 0; // bumped whenever the strips it shows change meaning
    std::vector<StripCache> strips;
    StripCache master;
    std::optional<std::int32_t> bankUp, bankDown;
    std::uint64_t lastHeartbeatMs = 0;
    bool heartbeatOn = false;

    bool Wants(std::uint32_t bits) const { return (feedback & bits) != 0; }
    bool GainInDB() const { return (gainMode & 1) != 0; }
    // Forget what the client was told: everything goes out again.
    void Forget()
    {
        strips.clear();
        master = {};
        bankUp.reset();
        bankDown.reset();
        ++generation;
    }
};

} // namespace zorosc

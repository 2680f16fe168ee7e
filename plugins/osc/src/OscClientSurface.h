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

    // One send of the selected channel as last told (/select/send_*).
    struct SendCache {
        std::optional<std::string> name;
        std::optional<float> level, on;
    };

    struct StripCache {
        std::optional<std::string> name;
        std::optional<float> fader, gain, trim, pan, meter, signal;
        std::optional<std::int32_t> leds;
        std::optional<float> mute, solo, rec, select;
        std::vector<SendCache> sends; // the selected channel's only
        // While the gain is shown in place of the name (gain mode 1): when the name returns.
        std::uint64_t nameBackMs = 0;
    };

    OscPeer source;
    std::uint64_t serial = 0;     // order of arrival, for dropping the oldest idle client
    std::uint64_t lastHeardMs = 0;
    std::uint16_t feedbackPort = 0; // from /set_surface; 0: the settings' or the sender's port
    std::uint32_t bankSize = kDefaultBankSize; // 0: every channel
    std::uint32_t bankOffset = 0;
    std::uint32_t stripTypes = 0;
    std::uint32_t feedback = 0;
    // As the convention's clients number it: 0 gain in dB (/strip/gain), 1 fader positions with
    // the dB shown as the strip's name for a moment, 2 both, 3 positions only. Meters follow:
    // dB in mode 0, on the fader's scale otherwise.
    std::uint32_t gainMode = 0;
    std::uint32_t sendPageSize = 0, pluginPageSize = 0;
    std::uint32_t generation = 0; // bumped whenever the strips it shows change meaning
    std::uint32_t echoes = 0;     // bumped with every echo of its own writes
    std::vector<StripCache> strips;
    StripCache master;
    StripCache selected; // the host's selected channel, under /select/...
    std::optional<std::uint32_t> selectedChannel;
    std::optional<std::int32_t> bankUp, bankDown;
    // It sent /set_surface or /refresh: something listens for its feedback. One-shot senders
    // (a new port for every message, as oscsend) never do, and make way first.
    bool askedForFeedback = false;
    std::uint64_t lastHeartbeatMs = 0;
    bool heartbeatOn = false;

    bool Wants(std::uint32_t bits) const { return (feedback & bits) != 0; }
    bool SendsGain() const { return gainMode == 0 || gainMode == 2; }
    bool SendsFader() const { return gainMode != 0; }
    bool GainAsName() const { return gainMode == 1; }
    bool MetersInDB() const { return gainMode == 0; }
    // Forget what the client was told: everything goes out again.
    void Forget()
    {
        strips.clear();
        master = {};
        selected = {};
        selectedChannel.reset();
        bankUp.reset();
        bankDown.reset();
        ++generation;
    }
};

} // namespace zorosc

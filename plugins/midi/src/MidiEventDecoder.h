#pragma once

#include "MidiControlEvent.h"
#include "MidiParser.h"

#include <array>
#include <functional>
#include <set>

namespace zormidisurface {

// Turns channel messages into control events. A controller number 0..31 that the map reads
// as the upper half of a 14-bit pair waits for its lower half (number + 32), which completes
// it; NRPN and RPN numbers (CC 99/98, 101/100, also passed on as themselves) select the
// parameter that data entry (CC 6, 38) and increment / decrement (CC 96, 97) then change; the
// null parameter (127/127) ends it.
// Everything else passes as it came. One decoder per byte stream, on one thread.
class MidiEventDecoder {
public:
    using Handler = std::function<void(const MidiControlEvent&)>;

    explicit MidiEventDecoder(Handler handler) : handler_(std::move(handler)) {}

    // Controller numbers (0..31, per channel: channel * 128 + number) that are 14-bit pairs.
    void SetPairs(std::set<std::uint16_t> pairs) { pairs_ = std::move(pairs); }
    void Feed(const zormidi::MidiMessage& message);
    void Reset();

private:
    struct ChannelState {
        std::uint8_t msb[32] = {};
        bool msbSeen[32] = {};
        // Selected parameter: 0 none, else NRPN or RPN.
        MidiSourceKind parameterKind = MidiSourceKind::Cc;
        bool hasParameter = false;
        std::uint8_t parameterMsb = 127, parameterLsb = 127;
        std::uint8_t dataMsb = 0;
    };
    void OnController(std::uint8_t channel, std::uint8_t number, std::uint8_t value);

    Handler handler_;
    std::set<std::uint16_t> pairs_;
    std::array<ChannelState, 16> channels_{};
};

} // namespace zormidisurface

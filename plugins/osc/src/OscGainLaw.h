#pragma once

namespace zorosc {

// Fader position 0..1 against gain in dB, on the host's fader law: the unity position is
// 0 dB, the top is the maximum gain, and the curve between is a power of the position (so
// the lower half of the travel covers the quiet range as a console fader does).
class OscGainLaw {
public:
    static constexpr float kMinimumDB = -193.0f; // what clients send and show for silence

    static float PositionToDB(float position);
    // dB at or below kMinimumDB (or not finite and negative) is position 0; above the top is 1.
    static float DBToPosition(float dB);
};

} // namespace zorosc

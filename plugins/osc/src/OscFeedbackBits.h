#pragma once

#include <cstdint>

namespace zorosc {

// The feedback selection of /set_surface, bit for bit as OSC clients of audio editors send it.
namespace feedback {
inline constexpr std::uint32_t kStripButtons = 1;   // name, mute, solo, recenable, select, banks
inline constexpr std::uint32_t kStripValues = 2;    // fader or gain, trim, pan
inline constexpr std::uint32_t kSsidInPath = 4;     // /strip/fader/3 0.5 instead of /strip/fader 3 0.5
inline constexpr std::uint32_t kHeartbeat = 8;      // /heartbeat once a second
inline constexpr std::uint32_t kMaster = 16;        // master strip, transport lamps, speed, markers
inline constexpr std::uint32_t kBarBeat = 32;       // not available from the host: ignored
inline constexpr std::uint32_t kTimecode = 64;      // /position/smpte
inline constexpr std::uint32_t kMeter = 128;        // /strip/meter as a value (dB in gain mode)
inline constexpr std::uint32_t kMeterLeds = 256;    // /strip/meter as a 16-LED bit mask
inline constexpr std::uint32_t kSignal = 512;       // /strip/signal, 1 above -40 dB
inline constexpr std::uint32_t kSamples = 1024;     // not available from the host: ignored
inline constexpr std::uint32_t kSelect = 8192;      // /select/... for the host's selected channel
inline constexpr std::uint32_t kDefault = kStripButtons | kStripValues | kMaster | kTimecode;
} // namespace feedback

} // namespace zorosc

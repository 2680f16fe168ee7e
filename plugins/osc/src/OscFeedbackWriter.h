#pragma once

#include "OscChannelSnapshot.h"
#include "OscClientSurface.h"
#include "OscFeedbackSink.h"
#include "OscSettings.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zorosc {

// Builds the feedback one client hears and hands it to the sink: serialises messages, sends a
// strip's values under the client's address form, and tells a strip only what changed since
// its cache. Not thread-safe: the core calls it under its lock, over its own settings.
class OscFeedbackWriter {
public:
    using Arg = std::variant<std::int32_t, float, std::string, std::int64_t>;
    // Which addresses a strip's feedback goes under: /strip/... with its number, /master/...,
    // or /select/... for the host's selected channel.
    enum class Section { Strip, Master, Select };
    // How long gain mode 1 shows a strip's gain in place of its name.
    static constexpr std::uint64_t kGainNameMs = 1000;

    OscFeedbackWriter(OscFeedbackSink& sink, const OscSettings& settings) : sink_(sink), settings_(settings) {}

    // The latest time a packet or tick brought (a gain shown as the name times out by it).
    void SeeTime(std::uint64_t nowMs);
    std::uint64_t Now() const { return nowMs_; }

    // Where the client's feedback goes: the port it asked for, the settings' fixed one, or
    // the port it sends from.
    OscPeer Destination(const OscClientSurface& client) const;
    void Send(const OscClientSurface& client, const std::string& path, const std::vector<Arg>& args);
    // /strip/NAME with the strip's number as the client wants it: in the path or first.
    void SendStrip(const OscClientSurface& client, const char* path, std::uint32_t ssid, const Arg& value);
    void SendSection(const OscClientSurface& client, Section section, std::uint32_t ssid, const char* name,
                     const Arg& value);
    // The fader as the client's gain mode has it (force: even when it did not change).
    void SendLevel(OscClientSurface& client, std::uint32_t ssid, OscClientSurface::StripCache& cache, Section section,
                   float position, bool force);
    // What changed on one strip since its cache, and the cache brought up to date.
    void DiffStrip(OscClientSurface& client, std::uint32_t ssid, OscClientSurface::StripCache& cache,
                   const OscChannelSnapshot& strip, Section section);

private:
    void SendSelectSends(OscClientSurface& client, const OscChannelSnapshot& strip, bool values, bool buttons);

    OscFeedbackSink& sink_;
    const OscSettings& settings_;
    std::uint64_t nowMs_ = 0;
};

} // namespace zorosc

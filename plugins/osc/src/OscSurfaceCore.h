#pragma once

#include "OscFeedbackSink.h"
#include "OscHostInterface.h"
#include "OscSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zorosc {

// Transport lamps the host reports and the surface mirrors to its client.
enum class OscTransportLamp { Stop, Play, Record, Rewind, Forward, Cycle, Pause, Count };

// The OSC protocol of the surface, without sockets or plug-in interface: reads untrusted
// packets, drives the host, banks eight strips over the host's channels and builds the
// feedback for the client. Thread-safe: packets and ticks come from the device thread,
// host notifications from the host's threads. The host is never called with the lock held.
class OscSurfaceCore {
public:
    static constexpr std::size_t kMaxPacketSize = 8192;
    static constexpr std::uint32_t kMaxStrips = 8;
    static constexpr std::uint64_t kStripRefreshMs = 50;
    static constexpr std::uint64_t kHeartbeatMs = 1000;

    OscSurfaceCore(OscHostInterface& host, OscFeedbackSink& sink);

    // One datagram from a peer; bundles are unpacked. False when nothing in it was used.
    bool HandlePacket(const void* data, std::size_t size, const OscPeer& from);
    // Periodic work on the device thread: strip feedback and the heartbeat.
    void Tick(std::uint64_t nowMs);

    // Host notifications.
    void SetTransportLamp(OscTransportLamp lamp, bool on);
    void SetTimeDisplay(std::uint32_t kind, const std::string& text);
    // Channel layout or states changed: resend every strip on the next tick.
    void InvalidateStrips();

    // Settings text in and out. ApplySettings returns the port to listen on.
    std::string GetSettingsText() const;
    std::uint16_t ApplySettings(const std::string& text);
    std::uint16_t GetPort() const;

    // User buttons, index 0..7.
    OscSettings::Button GetButton(std::size_t index) const;
    void SetButton(std::size_t index, const OscSettings::Button& button);

    // For tests and the status of the surface.
    OscPeer GetClient() const;
    std::uint32_t GetBankOffset() const;
    std::uint32_t GetBankSize() const;

private:
    struct StripCache {
        std::optional<std::string> name;
        std::optional<float> fader;
        std::optional<float> meter;
        std::optional<bool> mute, solo, rec, select;
    };
    struct StripSnapshot {
        bool exists = false;
        std::string name;
        float fader = 0.f, meter = 0.f;
        bool mute = false, solo = false, rec = false, select = false;
    };

    bool HandlePacketAtDepth(const std::uint8_t* data, std::size_t size, const OscPeer& from, int depth);
    bool HandleMessage(const std::uint8_t* data, std::size_t size, const OscPeer& from);
    bool Dispatch(const std::string& path, const char* types, int argc, void** argv);
    bool DispatchStrip(const std::string& what, const char* types, int argc, void** argv);
    std::optional<std::uint32_t> ChannelForStrip(std::uint32_t ssid);
    void AcceptClient(const OscPeer& from);
    OscPeer DestinationLocked() const;
    using Arg = std::variant<std::int32_t, float, std::string>;
    void SendLocked(const char* path, const std::vector<Arg>& args);
    void SendTransportLocked(OscTransportLamp lamp);
    void ResendAllLocked();

    OscHostInterface& host_;
    OscFeedbackSink& sink_;

    mutable std::mutex mutex_;
    OscSettings settings_;
    OscPeer client_;
    std::uint16_t sessionFeedbackPort_ = 0;
    std::uint32_t bankOffset_ = 0;
    std::uint32_t bankSize_ = kMaxStrips;
    std::uint32_t stripGeneration_ = 0;
    std::array<StripCache, kMaxStrips> strips_;
    std::array<bool, static_cast<std::size_t>(OscTransportLamp::Count)> lamps_{};
    std::string timeDisplay_;
    std::uint64_t lastStripRefresh_ = 0;
    std::uint64_t lastHeartbeat_ = 0;
    bool heartbeatOn_ = false;
    bool ticked_ = false;
};

} // namespace zorosc

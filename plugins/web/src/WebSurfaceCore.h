#pragma once

#include "WebHostTypes.h"
#include "WebSettings.h"

#include <mirvasdk/kit/TransportLamp.h>
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zorweb {

// Why a connection was turned away before it became a surface.
enum class WebRefusal { Address, Token, Origin, Full, Count };

// The browser surface's protocol, without sockets: JSON messages from untrusted pages drive
// the host; each WebSocket is a surface of its own with its own bank, and hears the full
// state when it opens and changes afterwards (Poll). Thread-safe: messages come from the
// server thread, polls from the host's worker tick or the server thread, notifications from
// the host's main thread. The host is never called with the lock held.
class WebSurfaceCore {
public:
    using ClientID = std::uint64_t;
    static constexpr std::size_t kMaxMessageSize = 4096;
    static constexpr std::uint32_t kMaxBankSize = 64;
    static constexpr std::uint32_t kMaxMarkers = 256;
    // Meters move all the time while playing: each page hears them at most this often.
    static constexpr std::uint64_t kMeterIntervalMs = 50;

    struct Outgoing {
        ClientID client;
        std::string text;
    };
    struct Counters {
        std::uint64_t malformed = 0, oversized = 0, unexpected = 0;
        std::array<std::uint64_t, static_cast<std::size_t>(WebRefusal::Count)> refused{};
    };

    explicit WebSurfaceCore(mirvasdk::kit::SurfaceHost& host);

    // A new WebSocket; false (and counted) when the settings' number of clients is open.
    bool Open(ClientID id);
    void Close(ClientID id);
    bool HasClients() const;
    std::size_t ClientCount() const;

    // One text message from a client; replies for it (pong, stats) go to out. False when the
    // message was ignored (and counted as malformed or unexpected).
    bool HandleMessage(ClientID id, std::string_view text, std::vector<Outgoing>& out);
    void CountOversized();
    void CountUnexpected();
    void CountRefused(WebRefusal why);
    Counters GetCounters() const;

    // Reads the host and appends what each client must hear: the whole state for a client
    // that is new (or asked again), the changes since the last poll for the others.
    void Poll(std::uint64_t nowMs, std::vector<Outgoing>& out);

    // Host notifications.
    void SetTransportLamp(mirvasdk::kit::TransportLamp lamp, bool on);
    void SetTimeDisplay(const std::string& text);
    void InvalidateMarkers();

    std::string GetSettingsText() const;
    WebSettings GetSettings() const;
    // Returns a message for each value refused (it keeps what it was).
    std::vector<std::string> ApplySettings(const std::string& text);
    // Gives the settings a pairing token when they have none.
    void EnsureToken();
    WebSettings::Button GetButton(std::size_t index) const;
    void SetButton(std::size_t index, const WebSettings::Button& button);

    // For tests: a client's bank.
    bool GetBank(ClientID id, std::uint32_t& offset, std::uint32_t& size) const;

private:
    struct Strip {
        bool exists = false;
        std::uint32_t id = 0;
        std::string name;
        float fader = 0.f, meter = 0.f;
        bool mute = false, solo = false, rec = false, select = false;
        // The master's mute is shown only when the host answers for it.
        bool hasMute = true;
    };
    struct Client {
        std::uint32_t offset = 0, size = 8;
        bool full = true;
        std::vector<Strip> strips;
        Strip master;
        std::array<bool, static_cast<std::size_t>(mirvasdk::kit::TransportLamp::Count)> lamps{};
        std::string time;
        std::uint32_t channels = 0;
        std::uint64_t markersSerial = 0;
        std::uint64_t meterMs = 0;
    };
    struct Request;

    bool Dispatch(ClientID id, const Request& request, std::vector<Outgoing>& out);
    // The channel at a client's strip, from the host; false when the strip shows none.
    // masterToo: "strip":"master" names the master channel.
    bool ChannelAt(ClientID id, const Request& request, std::uint32_t& channelID, bool masterToo = false);
    // The fields of a strip that a client's page does not show yet go to out; sent becomes
    // what it shows. meters: a changed meter may go now. Returns whether a meter went.
    static bool DiffStrip(const Strip& now, Strip& sent, bool full, bool meters, bool master,
                          nlohmann::json& out);
    std::string StatsLocked() const;

    mirvasdk::kit::SurfaceHost& host_;
    mutable std::mutex mutex_;
    // One poll at a time: each diffs against what the one before sent.
    std::mutex pollMutex_;
    WebSettings settings_;
    std::map<ClientID, Client> clients_;
    Counters counters_;
    std::array<bool, static_cast<std::size_t>(mirvasdk::kit::TransportLamp::Count)> lamps_{};
    std::string time_;
    bool markersDirty_ = true;
    std::vector<std::string> markers_;
    std::uint64_t markersSerial_ = 1;
};

} // namespace zorweb

#pragma once

#include "OscAddressTable.h"
#include "OscChannelSnapshot.h"
#include "OscClientSurface.h"
#include "OscFeedbackSink.h"
#include "OscFeedbackWriter.h"
#include "OscHostTypes.h"
#include "OscSettings.h"

#include <mirvasdk/kit/ChannelComponents.h>
#include <mirvasdk/kit/TransportLamp.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zorosc {

// The OSC protocol of the surface, without sockets or plug-in interface: reads untrusted
// packets from the allowed clients, drives the host, keeps one surface per client (its bank,
// strip count, feedback selection and feedback port) and builds each client's feedback.
// Thread-safe: packets and ticks come from the device thread, host notifications from the
// host's threads. The host is never called with the lock held.
class OscSurfaceCore {
public:
    static constexpr std::size_t kMaxPacketSize = 8192;
    static constexpr std::uint32_t kMaxBankSize = 256;
    static constexpr std::uint64_t kTickMs = 10;
    static constexpr std::uint64_t kHeartbeatMs = 1000;
    // How long gain mode 1 shows a strip's gain in place of its name.
    static constexpr std::uint64_t kGainNameMs = OscFeedbackWriter::kGainNameMs;
    static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
    // /locate counts in samples at this rate, as the convention's clients do.
    static constexpr double kLocateSampleRate = 48000.0;

    OscSurfaceCore(mirvasdk::kit::SurfaceHost& host, OscFeedbackSink& sink);

    // One datagram from a peer; bundles are unpacked. False when nothing in it was used.
    // Packets from peers outside the allow-list are dropped and counted.
    bool HandlePacket(const void* data, std::size_t size, const OscPeer& from, std::uint64_t nowMs = 0);
    // Periodic work on the device thread: strip and master feedback, heartbeats. Returns
    // when it wants to run next (kNever: not before the next packet).
    std::uint64_t Tick(std::uint64_t nowMs);
    // The same work on the host's own update tick. While the host ticks, the device thread
    // leaves the ticks to it and wakes only for packets (and now and then to look whether the
    // host still ticks), so a client that asked for feedback costs no wake-ups of its own.
    static constexpr std::uint64_t kHostTickGraceMs = 250;
    std::uint64_t HostTick(std::uint64_t nowMs);
    bool HostTicks(std::uint64_t nowMs) const;

    // Host notifications.
    void SetTransportLamp(mirvasdk::kit::TransportLamp lamp, bool on);
    // A lamp as the host reports it; play, stop and record are read back from the host as they
    // are now, so that a report that went stale on its way never undoes a newer answer.
    void HostTransportLamp(mirvasdk::kit::TransportLamp lamp, bool on);
    void SetTimeDisplay(std::uint32_t kind, const std::string& text);
    // Channel layout changed: every client's strips go out again on the next tick.
    void InvalidateStrips();
    // The host's ChannelConfigChanged. A fader report (ZORREFAPP_CHANNEL_CHANGED_FADER, sent
    // on every move) changes nothing here: the next tick's comparison sends what moved, and
    // only that. Anything else is a layout change, as InvalidateStrips.
    void ChannelChanged(std::uint32_t channelID, std::uint32_t what);

    // Settings text in and out. ApplySettings returns a message for each value it refused
    // (that value keeps what it was).
    std::string GetSettingsText() const;
    OscSettings GetSettings() const;
    std::vector<std::string> ApplySettings(const std::string& text);
    std::uint16_t GetPort() const;
    // The port the device bound: packets from it on a local address are the surface's own.
    void SetBoundPort(std::uint16_t port);

    // User buttons, index 0..7.
    OscSettings::Button GetButton(std::size_t index) const;
    void SetButton(std::size_t index, const OscSettings::Button& button);

    // For tests and the status of the surface.
    struct ClientInfo {
        OscPeer source, destination;
        std::uint32_t bankOffset = 0, bankSize = 0, feedback = 0;
    };
    std::vector<ClientInfo> GetClients() const;
    std::optional<ClientInfo> GetClient(const OscPeer& source) const;
    std::uint64_t DroppedPackets() const;

    // Clients outside the allow-list: each refused address is said once a minute at most
    // through the notice handler (called on the device thread, without the lock); the
    // counts are what the user is shown.
    static constexpr std::uint64_t kRefusedNoticeMs = 60000;
    static constexpr std::size_t kMaxRefusedAddresses = 1024;
    void SetNoticeHandler(std::function<void(const std::string&)> handler);
    struct Refused {
        std::uint64_t packets = 0;
        std::size_t addresses = 0; // distinct, up to kMaxRefusedAddresses
    };
    Refused GetRefused() const;
    // "12 packets from 2 clients outside the allowed ones", or "" when none was refused.
    std::string RefusedText() const;

private:
    using ClientPtr = std::shared_ptr<OscClientSurface>;
    using Arg = OscFeedbackWriter::Arg;
    using Section = OscFeedbackWriter::Section;
    using Call = OscAddressTable::Call;
    // A channel's pan and sends, found by their names once and kept until the layout changes.
    using ChannelComponents = mirvasdk::kit::ChannelComponents;

    void AddAddresses();
    bool HandlePacketAtDepth(const std::uint8_t* data, std::size_t size, const OscPeer& from, std::uint64_t now,
                             int depth);
    bool HandleMessage(const std::uint8_t* data, std::size_t size, const OscPeer& from, std::uint64_t now);

    // The table's handlers, one per address or family of addresses.
    bool PressTransport(const OscArgs& m, mirvasdk::kit::TransportAction action);
    bool ToggleRoll(const OscArgs& m);
    bool Wind(const OscArgs& m, bool forward);
    bool SetTransportSpeed(const OscArgs& m);
    bool Locate(const OscArgs& m);
    bool Jog(const OscArgs& m, bool seconds);
    bool Scrub(const OscArgs& m);
    bool GotoMarker(const OscArgs& m);
    bool RunCommand(std::string OscSettings::*command, const OscArgs& m);
    bool CancelAllSolos(const OscArgs& m);
    bool PressBank(const OscArgs& m, const ClientPtr& client, int direction);
    bool BankDelta(const OscArgs& m, const ClientPtr& client);
    bool Refresh(const ClientPtr& client);
    bool PressButton(const OscArgs& m);
    bool Reply(const ClientPtr& client, const std::string& path, const Arg& value);
    bool SetSurface(const OscArgs& m, const ClientPtr& client, std::optional<std::size_t> field);
    bool Strip(const Call& call);
    bool StripSend(const Call& call);
    bool Master(const Call& call);
    bool MoveSelection(const OscArgs& m, int direction);
    bool Select(const Call& call);
    bool SelectSend(const Call& call);

    bool DispatchStrip(const std::string& what, std::optional<std::uint32_t> pathSsid, const OscArgs& m,
                       const ClientPtr& client);
    bool DispatchStripSend(const std::string& what, std::optional<std::uint32_t> pathSsid, const OscArgs& m,
                           const ClientPtr& client);
    // The channel a strip of the client's bank shows; false when the strip is past the bank
    // (an invalid message), true with no channel when the strip is empty.
    bool StripChannel(const ClientPtr& client, std::uint32_t ssid, std::optional<std::uint32_t>& channel);
    std::uint32_t BankSize(const ClientPtr& client);
    ChannelComponents ComponentsOf(std::uint32_t channel);
    void Apply(std::uint32_t channel, int control, double value);
    // The send's level or on/off as the address names it ("gain", "fader", "enable"), set and
    // read back; false when the channel has no such send.
    bool SetSend(std::uint32_t channel, std::uint32_t send, const std::string& what, double value,
                 OscSendSnapshot& now);
    void EchoSelect(const ClientPtr& client, int control);
    bool EchoTransport();
    OscChannelSnapshot ReadChannel(std::uint32_t channel, bool meters, bool haveSelected, std::uint32_t selected,
                                   bool sends = false);
    void MoveBank(const ClientPtr& client, std::int64_t strips);
    void EchoStrip(const ClientPtr& client, std::uint32_t ssid, std::uint32_t channel, const std::string& what);
    void EchoMaster(const ClientPtr& client, const std::string& what);
    // The client's /select/... now shows another channel (or none): its sends are told afresh
    // (blank where the new channel has fewer).
    static void FollowSelectionLocked(OscClientSurface& c, std::optional<std::uint32_t> channel);

    std::string RefuseLocked(const OscPeer& from, std::uint64_t nowMs);
    std::uint64_t TickAt(std::uint64_t nowMs, bool hostRhythm);
    ClientPtr FindClientLocked(const OscPeer& from) const;
    ClientPtr NewClientLocked(const OscPeer& from, std::uint64_t now) const;
    bool AddClientLocked(const ClientPtr& client);
    void DropDuplicatesLocked(const ClientPtr& client);
    OscPeer DestinationLocked(const OscSurfaceCore::ClientPtr& client) const;
    bool IsOwnPortLocked(const OscPeer& peer) const;
    std::uint32_t BankSizeLocked(const OscClientSurface& client, std::uint32_t channelCount) const;

    void SendTransportLocked(const OscClientSurface& client, mirvasdk::kit::TransportLamp lamp);
    void SendGlobalsLocked(const OscClientSurface& client);
    float SpeedLocked() const;
    void BroadcastLocked(std::uint32_t bits, const std::string& path, const std::vector<Arg>& args);

    mirvasdk::kit::SurfaceHost& host_;
    OscAddressTable table_;

    mutable std::mutex mutex_;
    // Reading the transport back and telling it are one step (a host call under this one,
    // never under mutex_): two threads cannot tell an older reading after a newer one.
    std::mutex transportMutex_;
    OscSettings settings_;
    OscFeedbackWriter writer_; // over settings_, under mutex_
    OscPeer listenAddress_;
    std::uint16_t boundPort_ = 0;
    std::vector<ClientPtr> clients_;
    std::map<std::uint32_t, ChannelComponents> components_; // by channel identifier
    std::uint64_t nextSerial_ = 1;
    std::uint64_t dropped_ = 0;
    struct RefusedAddress {
        std::uint64_t packets = 0;
        std::optional<std::uint64_t> saidMs;
    };
    std::map<std::array<std::uint8_t, 16>, RefusedAddress> refused_;
    std::uint64_t refusedPackets_ = 0;
    std::function<void(const std::string&)> notice_;
    std::array<bool, static_cast<std::size_t>(mirvasdk::kit::TransportLamp::Count)> lamps_{};
    float lastSpeed_ = 0.f;
    std::string timeDisplay_;
    // The marker at the playhead as last told (/marker_name); looked up again after a move.
    std::optional<std::string> markerName_;
    bool markerStale_ = true;
    std::uint64_t lastTick_ = 0;
    std::optional<std::uint64_t> lastHostTick_;
    bool ticked_ = false;
};

} // namespace zorosc

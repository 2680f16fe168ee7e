#pragma once

#include "MackieFeedbackSink.h"
#include "MackieHostTypes.h"
#include "MackieKeyTable.h"
#include "MackieSettings.h"
#include "MidiParser.h"

#include <mirvasdk/kit/TransportLamp.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zormackie {

// Transport states the host reports; each lights a key of the main unit.
using MackieLamp = mirvasdk::kit::TransportLamp;

// What the V-Pots work on: each strip's pan; one send across the strips; every send of the
// selected channel; the selected channel's components (a list); or the parameters of one of
// them, a page of them over the strips (the EQ key opens the channel EQ this way).
enum class MackieVPotMode { Pan, Send, ChannelSends, Plugins, Component };

// The Mackie Control protocol of the surface, without ports or plug-in interface: reads the
// units' untrusted bytes, drives the host, banks the strips of one main unit and up to three
// extenders over the host's channels and keeps every unit's keys, motor faders, rings,
// displays and meters in step with the host. Feedback is sent as differences from what each
// unit was last sent, within a byte budget per unit (DIN MIDI's rate by default), most
// important first; what does not fit goes out on a later tick. What a key or a host report
// changes goes out at once (Refresh, asked for through the sink); the tick is for meters,
// what must be polled and the keep-alive.
// Thread-safe: bytes come from the transports' threads, ticks from the host's update timer,
// notifications from the host. The host is never called with the lock held.
class MackieSurfaceCore {
public:
    static constexpr std::uint64_t kKeepAliveMs = 2000;
    // A unit that answered the handshake and then stays silent this long is offline; when it
    // answers again it gets everything anew.
    static constexpr std::uint64_t kOfflineMs = 3 * kKeepAliveMs;
    // After a fader move with no touch note (controllers without touch sensing) the motor
    // stays quiet this long.
    static constexpr std::uint64_t kTouchGraceMs = 300;
    // Lit meters are sent again this often, before the unit's own decay lets them fall.
    static constexpr std::uint64_t kMeterRefreshMs = 250;
    static constexpr std::uint64_t kTextRefreshMs = 100;
    // A unit that answers the handshake and is heard after this long (it missed a keep-alive)
    // or after a handshake it started itself was switched off or re-plugged: it gets everything.
    static constexpr std::uint64_t kSilenceMs = kKeepAliveMs + kKeepAliveMs / 2;
    // A device query answered later than this was not answered: the next handshake is new.
    static constexpr std::uint64_t kQueryAnswerMs = 1000;
    // A note on the display (a channel-kind view the host does not offer) stays this long.
    static constexpr std::uint64_t kNoteMs = 2000;
    static constexpr std::uint32_t kStripsPerUnit = 8;
    static constexpr std::uint32_t kMaxStrips = kStripsPerUnit * MackieSettings::kMaxUnits;

    MackieSurfaceCore(mirvasdk::kit::SurfaceHost& host, MackieFeedbackSink& sink);
    ~MackieSurfaceCore();
    MackieSurfaceCore(const MackieSurfaceCore&) = delete;
    MackieSurfaceCore& operator=(const MackieSurfaceCore&) = delete;

    // Settings text in and out. A new unit order starts every unit afresh (disconnected).
    std::string GetSettingsText() const;
    MackieSettings ApplySettings(const std::string& text);
    MackieSettings GetSettings() const;

    // The unit's port is open (handshake and a full refresh follow) or gone. cable: the
    // bytes per second its link carries where a cable is (0: none), its pacing unless the
    // settings give one.
    void UnitConnected(std::size_t unit, std::uint64_t nowMs, std::uint32_t cableBytesPerSecond = 0);
    void UnitDisconnected(std::size_t unit);
    // Bytes from a unit, in any split. One thread per unit at a time.
    void HandleInput(std::size_t unit, const std::uint8_t* data, std::size_t size, std::uint64_t nowMs);
    // The update tick: motor faders, lamps, displays, meters, keep-alive.
    void Tick(std::uint64_t nowMs);
    // Whether ticks have work: a unit online (meters, motors, keep-alive) or the query that
    // looks for a unit on an open port due. Without, a tick only repeats what a refresh sends.
    bool WantsTicks(std::uint64_t nowMs) const;
    // Everything but meters and keep-alive, now: after FeedbackWanted.
    void Refresh(std::uint64_t nowMs);

    // Host notifications.
    void SetTransportLamp(MackieLamp lamp, bool on);
    void SetTimeDisplay(std::uint32_t kind, const std::string& text);
    void SetRudeSolo(bool on);
    void SetChannelOffset(std::uint32_t offset);
    // A channel's layout, names, fader or parameters changed: refresh.
    void InvalidateStrips();

    // User buttons by identifier (MackieButtonTable); false for an unknown identifier.
    bool GetButton(const std::string& id, MackieSettings::Button& out) const;
    bool SetButton(const std::string& id, const MackieSettings::Button& button);

    // For the device thread, tests and status.
    std::size_t GetUnitCount() const;
    bool IsUnitOnline(std::size_t unit) const;
    std::uint32_t GetBankOffset() const;
    MackieVPotMode GetVPotMode() const;
    // The two characters of the assignment display.
    std::string GetAssignment() const;
    std::uint64_t GetBytesSent(std::size_t unit) const;
    // The unit's feedback bytes per second while connected (0: unpaced).
    std::uint32_t GetPace(std::size_t unit) const;

private:
    struct UnitState;
    struct Input;
    struct StripView {
        bool exists = false;
        std::uint32_t channel = 0;
        float fader = 0.f;
        bool rec = false, solo = false, mute = false, select = false;
        std::string top, bottom;
        float meter = 0.f;
        std::uint8_t ring = 0;
    };
    struct Snapshot {
        std::vector<StripView> strips;
        bool haveMaster = false;
        float master = 0.f;
        std::string polledTime;
        bool havePolledTime = false;
    };
    // What the V-Pots and, flipped, the faders work on.
    struct Modes {
        MackieVPotMode mode = MackieVPotMode::Pan;
        std::uint32_t send = 0;      // Send: which send
        std::uint32_t component = 0; // Component: which component
        std::uint32_t page = 0;      // Component: the first parameter is page * strips
        bool flip = false;
    };
    // One strip's parameter in the current mode.
    struct Target {
        bool valid = false;
        std::uint32_t channel = 0, component = 0, parameter = 0;
    };
    enum class Combo;
    // A key of a unit: strip is the strip it is on, for a strip key.
    struct KeyEvent {
        std::size_t unit;
        std::uint8_t note;
        std::uint32_t strip;
        bool pressed;
    };
    struct KeyJobRow;

    void OnMessage(std::size_t unit, const zormidi::MidiMessage& message, std::uint64_t nowMs);
    void OnSysex(std::size_t unit, const std::uint8_t* body, std::size_t size, std::uint64_t nowMs);
    void OnKey(std::size_t unit, std::uint8_t note, bool pressed, std::uint64_t nowMs);
    static const KeyJobRow& JobFor(MackieKeyJob job);
    void RunPress(const KeyJobRow& job, std::uint32_t strip);
    bool OnCombo(std::uint8_t note, std::uint32_t strip);
    // A key profile binding for the key with the modifiers held: true when it took the key.
    bool OnBoundKey(const MackieKey& key, const KeyEvent& event);
    // A user button's command: true when one is bound.
    bool OnUserButton(const MackieKey& key, const KeyEvent& event);
    // What the keys' jobs do (KeyJobRow).
    void LampWhileHeld(const KeyEvent& event);
    void OnTouch(const KeyEvent& event, std::size_t fader, std::uint32_t strip);
    void ToggleStripState(std::uint32_t strip, MackieChannelState state);
    void SelectStrip(std::uint32_t strip);
    void Wind(const KeyEvent& event, mirvasdk::kit::TransportAction begin, mirvasdk::kit::TransportAction end);
    void ZoomOrNavigate(int delta);
    void PageOrBank(int delta);
    void Toggle(bool& flag);
    void SetVPotMode(MackieVPotMode mode);
    void OpenComponent(std::uint32_t component);
    void NextSendMode();
    void NextTimeKind();
    void ToggleGlobalView();
    void ToggleScrub();
    void OnViewKey(const KeyEvent& event);
    Target TargetFor(const Modes& modes, std::uint32_t strip, std::uint32_t stripChannel, std::uint32_t selected,
                     std::uint32_t strips);
    void OnVPotPush(std::uint32_t strip);
    void RequestRefresh();
    // The channel index behind a place in the current view (all channels, or one kind).
    bool ViewIndex(std::uint32_t position, std::uint32_t count, std::uint32_t& index) const;
    std::uint32_t ViewCountLocked(std::uint32_t count) const;
    void OnFader(std::size_t unit, std::uint8_t channel, std::uint16_t value, std::uint64_t nowMs);
    void OnVPot(std::size_t unit, std::uint8_t strip, int ticks);
    void OnJog(int ticks);
    void Bank(int delta, bool byBank);
    // The host channel on a global strip, from the host (not locked).
    bool ChannelForStrip(std::uint32_t strip, std::uint32_t& channel);
    void Heard(std::size_t unit, std::uint64_t nowMs);

    Snapshot ReadHost(std::uint32_t strips, std::uint32_t offset, const Modes& modes, std::uint32_t timeKind,
                      bool pollTime, bool readText, std::vector<std::uint32_t> view);
    void Update(std::uint64_t nowMs, bool tick);
    void SendLocked(std::size_t unit, const std::vector<std::uint8_t>& bytes);
    void ResetShadowLocked(std::size_t unit);
    void FlushLampsLocked(std::size_t unit);
    void SetMainLampLocked(std::uint8_t note, bool on);
    // One unit's feedback from a reading of the host, in steps, most important first.
    void UpdateUnitLocked(std::size_t unit, const Snapshot& snapshot, std::uint64_t nowMs, bool tick);
    void SendQueryLocked(std::size_t unit, std::uint64_t nowMs);
    void KeepAliveLocked(std::size_t unit, std::uint64_t nowMs, bool tick);
    void WantLampsLocked(std::size_t unit, const Snapshot& snapshot, bool isMain);
    void SendFadersLocked(std::size_t unit, const Snapshot& snapshot, std::uint64_t nowMs, bool isMain);
    void SendDisplayLocked(std::size_t unit, std::uint64_t nowMs, bool isMain);
    void SendColoursLocked(std::size_t unit, const Snapshot& snapshot);
    void SendDigitsLocked(std::size_t unit);
    void SendRingsLocked(std::size_t unit, const Snapshot& snapshot);
    void SendMetersLocked(std::size_t unit, const Snapshot& snapshot, std::uint64_t nowMs, bool tick);
    std::string AssignmentLocked() const;
    std::size_t MainUnitLocked() const;

    mirvasdk::kit::SurfaceHost& host_;
    MackieFeedbackSink& sink_;
    // One parser per unit slot, each used by that unit's receiving thread.
    std::array<std::unique_ptr<Input>, MackieSettings::kMaxUnits> inputs_;

    mutable std::mutex mutex_;
    MackieSettings settings_;
    std::vector<std::unique_ptr<UnitState>> units_;
    std::uint32_t bankOffset_ = 0;
    std::uint32_t generation_ = 0;
    // Held across a read of the host and what is sent from it, so that a tick and a refresh
    // never send an older reading after a newer one.
    std::mutex updateMutex_;
    Modes modes_;
    bool markerMode_ = false, nudgeMode_ = false, zoomMode_ = false, scrubMode_ = false, globalView_ = false;
    // Shift, Option, Control, Alt held (bits 0..3).
    std::uint8_t modifiers_ = 0;
    // Empty: every channel; else the channel indexes of the chosen kind.
    std::vector<std::uint32_t> view_;
    std::uint32_t viewFlag_ = 0;
    std::string note_;
    std::uint64_t noteUntil_ = 0, lastNow_ = 0;
    std::uint32_t timeKind_ = ZORREFAPP_TIME_DISPLAY_TIMECODE;
    bool pollTime_ = true;
    std::string timeText_;
    std::array<bool, static_cast<std::size_t>(MackieLamp::Count)> transport_{};
    bool rudeSolo_ = false;
    std::array<bool, kMaxStrips + 1> touched_{};
    std::array<std::uint64_t, kMaxStrips + 1> lastMoved_{};
    bool haveMoved_[kMaxStrips + 1] = {};
    std::vector<std::string> topText_, bottomText_;
    std::uint64_t lastTextRead_ = 0;
    bool textStale_ = true;
};

} // namespace zormackie

#pragma once

#include "MidiEventDecoder.h"
#include "MidiFeedbackSink.h"
#include "MidiMapLibrary.h"
#include "MidiParser.h"
#include "MidiSettings.h"

#include <mirvasdk/kit/ChannelComponents.h>
#include <mirvasdk/kit/SurfaceHost.h>
#include <zorrefapp/RefAppProfile.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zormidisurface {

// The generic MIDI surface without MIDI: bytes in, host calls out; host state in, feedback
// bytes out. Bindings are looked up in a table by source; each acts on its target through the
// host interface. Input arrives on the transport's thread, ticks on the host's worker thread,
// settings on the main thread: one lock guards the state, and the host is never called with
// it held.
class MidiSurfaceCore {
public:
    // A pickup control takes over within this distance of the host's value.
    static constexpr float kPickupDistance = 0.02f;

    MidiSurfaceCore(mirvasdk::kit::SurfaceHost& host, MidiFeedbackSink& sink, MidiMapLibrary maps);
    ~MidiSurfaceCore();
    MidiSurfaceCore(const MidiSurfaceCore&) = delete;
    MidiSurfaceCore& operator=(const MidiSurfaceCore&) = delete;

    // Applies a settings text (MidiSettingsText); returns what could not be taken, one line
    // each (a damaged map included: the bindings and map before it stay).
    std::vector<std::string> ApplySettings(const std::string& text);
    MidiSettings GetSettings() const;
    std::string GetSettingsText() const { return GetSettings().Format(); }
    const MidiMapLibrary& Maps() const { return maps_; }

    // Bytes from the controller, in any split.
    void HandleInput(const std::uint8_t* data, std::size_t size, std::uint64_t nowMs);
    // The next control moved is bound to target (replacing that control's earlier binding).
    void Learn(const MidiTarget& target);
    bool IsLearning() const;
    // For the settings dialog: while capturing, controls act on nothing and the first one
    // moved is kept until taken.
    void SetCapturing(bool capturing);
    std::optional<MidiSource> TakeCaptured();

    // Host state the host reports by call.
    void SetTransportLamp(MidiTargetKind key, bool on);
    // Sends what changed, within the feedback rate.
    void Tick(std::uint64_t nowMs);
    // Whether ticks have work: a connected controller with something to show.
    bool WantsTicks() const;
    // The controller (re)connected: every LED and motor is sent again.
    void Connected(std::uint64_t nowMs);
    void Disconnected();
    // The channels or their components may have changed: they are looked up anew.
    void ChannelsChanged();

    // User buttons by identifier ("user1".."user16"); false for another identifier.
    bool GetButton(const std::string& id, MidiSettings::Button& out) const;
    bool SetButton(const std::string& id, const MidiSettings::Button& button);

    std::uint32_t BankOffset() const;
    bool ShiftHeld() const;

private:
    struct Pickup {
        bool engaged = false;
        bool hasPrevious = false;
        float previous = 0.0f;
        float lastSet = -1.0f;
        std::uint32_t channelID = 0;
    };
    struct Table; // the bindings and their lookup, shared with the threads that read them

    void OnEvent(const MidiControlEvent& event);
    // What one event does through one binding (index: its place in the table), in steps.
    struct Gesture {
        bool relative = false; // an encoder's or an increment's clicks, not a position
        int clicks = 0;
        std::uint32_t offset = 0; // the bank
    };
    void Act(const MidiBinding& binding, std::size_t index, const MidiControlEvent& event);
    void ActOnValue(const MidiBinding& binding, std::size_t index, const MidiControlEvent& event,
                    const Gesture& gesture);
    // Soft takeover: true once the control has met the value it is to move.
    bool PickedUp(std::size_t index, std::uint32_t channelID, float current, float value);
    void ActOnKey(const MidiBinding& binding, std::size_t index, std::uint32_t offset, bool pressed);
    void ActOnChannelKey(const MidiBinding& binding, std::uint32_t offset, bool pressed);
    void ActOnWindKey(const MidiBinding& binding, std::size_t index, bool pressed);
    void ActOnPress(const MidiTarget& target, std::uint32_t offset);
    bool ResolveChannel(const MidiTarget& target, std::uint32_t offset, std::uint32_t& channelID);
    void Bank(int direction);
    // A channel's pan and sends, by the names the mixer gives its components.
    mirvasdk::kit::ChannelComponents ComponentsOf(std::uint32_t channelID);
    // A pan or send target's component and parameter on the channel; false where it has none.
    bool Locate(const MidiTarget& target, std::uint32_t channelID, std::uint32_t& component, std::uint32_t& parameter);
    // A value target (fader, EQ, pan, send level or on/off) on the channel.
    bool ReadValue(const MidiTarget& target, std::uint32_t channelID, float& value);
    void WriteValue(const MidiTarget& target, std::uint32_t channelID, float value);
    void Rebuild(std::vector<MidiBinding> bindings); // lock held
    void Emit(const MidiSource& address, std::uint16_t raw, std::vector<std::uint8_t>& out) const;
    // Feedback address key -> the address and what it should show.
    using Feedback = std::map<std::uint32_t, std::pair<MidiSource, std::uint16_t>>;
    Feedback WantedFeedback(const Table& table, std::uint32_t offset, bool shift,
                            const std::map<MidiTargetKind, bool>& lamps);
    void TakeDueLocked(const Feedback& wanted, std::uint64_t nowMs, std::vector<std::uint8_t>& out);
    void NoteSent(const MidiSource& address, std::uint16_t raw);

    mirvasdk::kit::SurfaceHost& host_;
    MidiFeedbackSink& sink_;
    const MidiMapLibrary maps_;

    mutable std::mutex mutex_;
    MidiSettings settings_;
    std::shared_ptr<const Table> table_;
    zormidi::MidiParser parser_;
    MidiEventDecoder decoder_;
    std::vector<MidiControlEvent> events_; // decoded from one HandleInput
    std::uint32_t offset_ = 0;
    bool shift_ = false;
    std::optional<MidiTarget> learn_;
    std::optional<MidiSource> lastLearned_;
    bool capturing_ = false;
    std::optional<MidiSource> captured_;
    std::map<MidiTargetKind, bool> lamps_;
    std::unordered_map<std::uint32_t, mirvasdk::kit::ChannelComponents> components_; // by channel
    std::unordered_map<std::size_t, Pickup> pickups_;   // by binding index
    std::unordered_map<std::size_t, bool> toggled_;     // wind keys bound as toggles
    std::unordered_map<std::uint32_t, std::uint16_t> sent_; // feedback address -> raw
    std::map<std::uint32_t, std::pair<MidiSource, std::uint16_t>> pending_;
    std::uint32_t resumeAfter_ = 0;
    bool starved_ = false;
    double budget_ = 0.0;
    std::uint64_t lastTickMs_ = 0;
    bool connected_ = false;
};

} // namespace zormidisurface

#pragma once

#include <zorrefapp/RefAppProfile.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zorrefapp {

// Channel state selectors of this application's mixer channel.
enum class ChannelState : std::uint32_t {
    Mute = ZORREFAPP_CHANNEL_STATE_MUTE,
    Solo = ZORREFAPP_CHANNEL_STATE_SOLO,
    RecordArm = ZORREFAPP_CHANNEL_STATE_RECORD_ARM
};

struct ChannelSnapshot {
    std::uint32_t id = 0;
    std::string name;
    float fader = 0.75f;
    bool mute = false, solo = false, recordArm = false;
    std::uint32_t numChannels = 1;
    std::uint32_t panType = 0;
    std::uint32_t automationMode = 0;
    bool eqBypass = false;
    bool eqShown = false;
    std::array<float, 3> eq{0.5f, 0.5f, 0.5f};
    float pan = 0.5f; // 0 left, 0.5 centre, 1 right
    std::array<float, ZORREFAPP_SEND_COUNT> sendLevel{};
    std::array<bool, ZORREFAPP_SEND_COUNT> sendOn{};
};

struct TransportSnapshot {
    bool playing = false, recording = false, paused = false, cycle = false;
    bool rewinding = false, forwarding = false;
    double position = 0; // seconds
};

// The simulated editing project: transport with a playhead that moves in real time, a number
// of channels (eight unless told) and a master, each with its components (EQ, pan, sends),
// markers and the command list. Plug-ins reach it from their own
// threads through the host channels and the application reads it on the main thread, so
// every member takes one lock. Change notices go out after the lock is released.
class ProjectModel {
public:
    enum class Change { Transport, Mixer, Selection, Markers };
    using ChangeHandler = std::function<void(Change)>;
    using Clock = std::function<double()>;

    static constexpr std::uint32_t kDefaultChannelCount = ZORREFAPP_CHANNEL_COUNT;
    static constexpr std::uint32_t kMaxChannelCount = ZORREFAPP_MAX_CHANNEL_COUNT;
    static constexpr std::uint32_t kMasterID = ZORREFAPP_MASTER_CHANNEL_ID;
    static constexpr std::uint32_t kFirstChannelID = ZORREFAPP_FIRST_CHANNEL_ID;
    static constexpr int kFramesPerSecond = ZORREFAPP_FRAMES_PER_SECOND;
    static constexpr std::uint32_t kParameterCount = ZORREFAPP_EQ_PARAMETER_COUNT;

    // The clock gives seconds on a steady scale; tests may pass their own. The channel count
    // is clamped to 1..kMaxChannelCount.
    explicit ProjectModel(Clock clock = nullptr, std::uint32_t channelCount = kDefaultChannelCount);

    // Set before other threads use the model.
    void SetChangeHandler(ChangeHandler handler);

    // Transport.
    void Play();
    void Stop();
    void Record();
    void Pause();
    void ToggleCycle();
    void BeginRewind();
    void EndRewind();
    void BeginForward();
    void EndForward();
    void GotoStart();
    void GotoNext();
    void GotoPrevious();
    // Shuttle speed steps: -1 left, +1 right, 0 stop.
    void Shuttle(int direction);
    // One jog step is one frame.
    void Jog(float steps);
    TransportSnapshot GetTransport() const;
    // "HH:MM:SS:FF" at 25 frames per second.
    std::string GetTimecode() const;
    static std::string FormatTimecode(double seconds);

    // Mixer. Channel IDs are kFirstChannelID.. for the channels, kMasterID for the master.
    std::uint32_t ChannelCount() const { return channelCount_; }
    bool ChannelIDForIndex(std::uint32_t index, std::uint32_t& id) const;
    bool IndexForChannelID(std::uint32_t id, std::uint32_t& index) const;
    bool GetChannel(std::uint32_t id, ChannelSnapshot& out) const;
    std::vector<ChannelSnapshot> GetChannels() const;
    bool SetFader(std::uint32_t id, float value);
    bool SetState(std::uint32_t id, ChannelState state, bool value);
    bool GetState(std::uint32_t id, ChannelState state, bool& value) const;
    bool AnySolo() const;
    bool Select(std::uint32_t id);
    void SelectRelative(int steps);
    std::uint32_t GetSelected() const;
    bool GetMeters(std::uint32_t id, std::uint32_t count, float* out) const;
    // Components (ZORREFAPP_COMPONENT_*): the channel EQ, pan and two sends. False for a
    // channel or component that does not exist, a parameter out of range or a value that is
    // not finite; a change tells the handler.
    static bool HasComponent(const ChannelSnapshot& channel, std::uint32_t component);
    static std::string ComponentName(const ChannelSnapshot& channel, std::uint32_t component);
    static std::uint32_t ParameterCount(std::uint32_t component);
    static std::string ParameterName(std::uint32_t component, std::uint32_t parameter);
    static bool ParameterValue(const ChannelSnapshot& channel, std::uint32_t component, std::uint32_t parameter,
                               float& value);
    static std::string ParameterDisplay(const ChannelSnapshot& channel, std::uint32_t component,
                                        std::uint32_t parameter);
    bool SetParameter(std::uint32_t id, std::uint32_t component, std::uint32_t parameter, float value);
    // EQ: bypassed; a send: off. Pan has none.
    bool SetComponentBypass(std::uint32_t id, std::uint32_t component, bool bypass);
    static bool ComponentBypass(const ChannelSnapshot& channel, std::uint32_t component, bool& bypass);
    bool SetEqShown(std::uint32_t id, bool shown);
    bool SetAutomationMode(std::uint32_t id, std::uint32_t mode);

    // Markers.
    std::uint32_t GetMarkerCount() const;
    bool GetMarkerName(std::uint32_t index, std::string& name) const;
    // The last marker at or before the playhead; "" before the first.
    std::string MarkerAtPlayhead() const;
    static constexpr const char* kProjectName = "Reference Project";
    bool GotoMarker(std::uint32_t index);

    // Commands: runs a command of the command list; false for an unknown identifier.
    bool ExecuteCommand(const std::string& commandID);
    std::string GetLastCommand() const;

private:
    struct Marker {
        std::string name;
        double position;
    };

    double Now() const;
    double PositionLocked(double now) const;
    double SpeedLocked() const;
    // Re-anchors the playhead before a speed change.
    void AnchorLocked();
    void SetPositionLocked(double seconds);
    // Re-anchors, applies the change under the lock, then tells the handler.
    void UpdateTransport(const std::function<void()>& change);
    ChannelSnapshot* FindLocked(std::uint32_t id);
    const ChannelSnapshot* FindLocked(std::uint32_t id) const;
    void Notify(Change change) const;

    Clock clock_;
    ChangeHandler handler_;
    mutable std::mutex mutex_;

    TransportSnapshot transport_;
    double anchorPosition_ = 0;
    double anchorTime_ = 0;
    int shuttle_ = 0;

    std::uint32_t channelCount_;
    std::vector<ChannelSnapshot> channels_; // index channelCount_ is the master
    std::uint32_t selected_ = kFirstChannelID;
    std::vector<Marker> markers_;
    std::string lastCommand_;
};

} // namespace zorrefapp

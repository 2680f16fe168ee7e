#pragma once

#include <zorrefapp/RefAppProfile.h>

#include <cstdint>
#include <string>

namespace zormackie {

enum class MackieTransportAction {
    Play,
    Stop,
    Record,
    BeginRewind,
    EndRewind,
    BeginForward,
    EndForward,
    ToggleCycle,
    GotoStart,
    GotoNext,
    GotoPrevious,
    ShuttleLeft,
    ShuttleStop,
    ShuttleRight,
};

// Channel states behind the strip keys; the values are the application's state selectors.
enum class MackieChannelState : std::uint32_t {
    Mute = ZORREFAPP_CHANNEL_STATE_MUTE,
    Solo = ZORREFAPP_CHANNEL_STATE_SOLO,
    RecordArm = ZORREFAPP_CHANNEL_STATE_RECORD_ARM,
};

// What the protocol core needs from the application. The plug-in implements it over the
// host suites; tests implement it directly. Called from the transports' receiving threads and
// the host's update tick, never with the core's lock held. Getters return false when the host
// had no answer.
class MackieHostInterface {
public:
    virtual ~MackieHostInterface() = default;

    virtual void Transport(MackieTransportAction action) = 0;
    // Moves the playhead by frames (signed).
    virtual void Jog(float frames) = 0;
    // ZORREFAPP_NAVIGATE_* kind, direction -1 or +1.
    virtual void Navigate(std::uint32_t kind, int direction) = 0;
    virtual bool GetTimeDisplay(std::uint32_t kind, std::string& text) = 0;

    // Ordinary channels by index 0..count-1, and the master.
    virtual bool GetChannelCount(std::uint32_t& count) = 0;
    virtual bool GetChannelIDForIndex(std::uint32_t index, std::uint32_t& channelID) = 0;
    virtual bool GetMasterChannelID(std::uint32_t& channelID) = 0;
    virtual void SetFader(std::uint32_t channelID, float value) = 0;
    virtual bool GetFader(std::uint32_t channelID, float& value) = 0;
    virtual void SetChannelState(std::uint32_t channelID, MackieChannelState state, bool value) = 0;
    virtual bool GetChannelState(std::uint32_t channelID, MackieChannelState state, bool& value) = 0;
    // Tells the host the surface banked by this many channels.
    virtual void AddChannelOffset(int delta) = 0;
    virtual void SelectChannel(std::uint32_t channelID) = 0;
    virtual bool GetSelectedChannel(std::uint32_t& channelID) = 0;
    virtual bool GetChannelName(std::uint32_t channelID, std::string& name) = 0;
    virtual bool GetPanType(std::uint32_t channelID, std::uint32_t& panType) = 0;
    // The loudest of the channel's meters, 0..1.
    virtual bool GetMeter(std::uint32_t channelID, float& value) = 0;

    // Parameters of one component of a channel.
    virtual bool GetParameterCount(std::uint32_t channelID, std::uint32_t component, std::uint32_t& count) = 0;
    virtual bool GetParameterName(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                  std::string& name) = 0;
    virtual bool GetParameterDisplay(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                     std::string& text) = 0;
    virtual bool GetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                   float& value) = 0;
    virtual void SetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                   float value) = 0;
    virtual void SpinParameter(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                               float delta) = 0;
    // Components of a channel by number (ZORREFAPP_COMPONENT_* for zorrefapp), and channel
    // flags (ZORREFAPP_CHANNEL_FLAG_*): what the channel-kind views filter on.
    virtual bool HasComponent(std::uint32_t channelID, std::uint32_t component, bool& has) = 0;
    virtual bool GetComponentName(std::uint32_t channelID, std::uint32_t component, std::string& name) = 0;
    virtual bool GetChannelFlags(std::uint32_t channelID, std::uint32_t& flags) = 0;
    virtual bool GetComponentBypass(std::uint32_t channelID, std::uint32_t component, bool& bypass) = 0;
    virtual void SetComponentBypass(std::uint32_t channelID, std::uint32_t component, bool bypass) = 0;

    virtual void ExecuteCommand(const std::string& commandData, const std::string& commandID) = 0;
};

} // namespace zormackie

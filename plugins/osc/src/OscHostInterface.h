#pragma once

#include <zorrefapp/RefAppProfile.h>

#include <cstdint>
#include <string>

namespace zorosc {

// Transport actions an OSC client can ask for.
enum class OscTransportAction {
    Play,
    Stop,
    Record,
    BeginForward,
    EndForward,
    BeginRewind,
    EndRewind,
    GotoStart,
    ToggleCycle,
    GotoNext,
    GotoPrevious,
};

// Channel states the surface reads and switches. The values are the state selectors the
// reference application understands on its mixer channel.
enum class OscChannelState : std::uint32_t {
    Mute = ZORREFAPP_CHANNEL_STATE_MUTE,
    Solo = ZORREFAPP_CHANNEL_STATE_SOLO,
    RecordArm = ZORREFAPP_CHANNEL_STATE_RECORD_ARM,
};

// What the OSC protocol core needs from the application. The plug-in implements it over
// the host suites; tests implement it directly. Called on the device thread, never with the
// core's lock held. Getters return false when the host had no answer.
class OscHostInterface {
public:
    virtual ~OscHostInterface() = default;

    virtual void Transport(OscTransportAction action) = 0;
    virtual void Jog(float delta) = 0;
    // The transport's play, stop and record states as they are now, read back after an action
    // so that clients hear it at once; false when the host does not say.
    virtual bool GetTransportState(bool& play, bool& stop, bool& record) = 0;
    // The playhead in seconds, for locating to an absolute time.
    virtual bool GetPositionSeconds(double& seconds) = 0;
    virtual bool GetMarkerCount(std::uint32_t& count) = 0;
    virtual bool GetMarkerName(std::uint32_t index, std::string& name) = 0;
    virtual void GotoMarker(std::uint32_t index) = 0;

    // Channels other than the master, addressed by index 0..count-1.
    virtual bool GetChannelCount(std::uint32_t& count) = 0;
    virtual bool GetChannelIDForIndex(std::uint32_t index, std::uint32_t& channelID) = 0;
    virtual bool GetMasterChannelID(std::uint32_t& channelID) = 0;
    virtual void SetFader(std::uint32_t channelID, float value) = 0;
    virtual bool GetFader(std::uint32_t channelID, float& value) = 0;
    virtual void SetChannelState(std::uint32_t channelID, OscChannelState state, bool value) = 0;
    virtual bool GetChannelState(std::uint32_t channelID, OscChannelState state, bool& value) = 0;
    virtual void SelectChannel(std::uint32_t channelID) = 0;
    virtual bool GetSelectedChannel(std::uint32_t& channelID) = 0;
    virtual bool GetChannelName(std::uint32_t channelID, std::string& name) = 0;
    virtual bool GetMeter(std::uint32_t channelID, float& value) = 0;

    // A channel's components by the host's numbers (which the surface finds by their names:
    // "Pan" or "Balance", "Send 1", "Send 2"...), and one parameter's value (0..1; the
    // parameter numbers are the profile's ZORREFAPP_PAN_/ZORREFAPP_SEND_PARAMETER_*).
    virtual bool HasComponent(std::uint32_t channelID, std::uint32_t component, bool& has) = 0;
    virtual bool GetComponentName(std::uint32_t channelID, std::uint32_t component, std::string& name) = 0;
    virtual bool GetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                   float& value) = 0;
    virtual void SetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                   float value) = 0;

    // The selection moves by one channel (direction +1 / -1).
    virtual void MoveSelection(int direction) = 0;
    // A text the application gives about its project (the profile's ZORREFAPP_TIME_DISPLAY_...
    // kinds: project name, marker at the playhead); false when it has none.
    virtual bool GetProjectText(std::uint32_t kind, std::string& text) = 0;

    virtual void ExecuteCommand(const std::string& commandData, const std::string& commandID) = 0;
};

} // namespace zorosc

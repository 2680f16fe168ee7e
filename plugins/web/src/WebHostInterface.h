#pragma once

#include <zorrefapp/RefAppProfile.h>

#include <cstdint>
#include <string>

namespace zorweb {

// Transport actions a page can ask for.
enum class WebTransportAction {
    Play, Stop, Record, BeginRewind, EndRewind, BeginForward, EndForward, GotoStart, ToggleCycle, GotoNext,
    GotoPrevious,
};

// Channel states a strip shows and switches (the reference application's selectors).
enum class WebChannelState : std::uint32_t {
    Mute = ZORREFAPP_CHANNEL_STATE_MUTE,
    Solo = ZORREFAPP_CHANNEL_STATE_SOLO,
    RecordArm = ZORREFAPP_CHANNEL_STATE_RECORD_ARM,
};

// What the browser surface's protocol core needs from the application. The plug-in
// implements it over the host suites, tests directly. Never called with the core's lock
// held; getters return false when the host had no answer.
class WebHostInterface {
public:
    virtual ~WebHostInterface() = default;

    virtual void Transport(WebTransportAction action) = 0;
    virtual bool GetMarkerCount(std::uint32_t& count) = 0;
    virtual bool GetMarkerName(std::uint32_t index, std::string& name) = 0;
    virtual void GotoMarker(std::uint32_t index) = 0;

    // Channels other than the master, by index 0..count-1.
    virtual bool GetChannelCount(std::uint32_t& count) = 0;
    virtual bool GetChannelIDForIndex(std::uint32_t index, std::uint32_t& channelID) = 0;
    // False when the host has no master channel.
    virtual bool GetMasterChannelID(std::uint32_t& channelID) = 0;
    virtual void SetFader(std::uint32_t channelID, float value) = 0;
    virtual bool GetFader(std::uint32_t channelID, float& value) = 0;
    virtual void SetChannelState(std::uint32_t channelID, WebChannelState state, bool value) = 0;
    virtual bool GetChannelState(std::uint32_t channelID, WebChannelState state, bool& value) = 0;
    virtual void SelectChannel(std::uint32_t channelID) = 0;
    virtual bool GetSelectedChannel(std::uint32_t& channelID) = 0;
    virtual bool GetChannelName(std::uint32_t channelID, std::string& name) = 0;
    virtual bool GetMeter(std::uint32_t channelID, float& value) = 0;

    virtual void ExecuteCommand(const std::string& commandData, const std::string& commandID) = 0;
};

} // namespace zorweb

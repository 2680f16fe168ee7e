#pragma once

#include <zorrefapp/RefAppProfile.h>

#include <cstdint>
#include <string>

namespace zormidisurface {

enum class MidiTransportKey { Play, Stop, Record, Pause, BeginRewind, EndRewind, BeginForward, EndForward, ToggleCycle,
                              GotoStart };

// What the surface core needs from the application. The plug-in implements it over the host
// suites; tests implement it directly. Called from the transport's receiving thread and the
// host's update tick, never with the core's lock held. Getters return false when the host had
// no answer.
class MidiHostInterface {
public:
    virtual ~MidiHostInterface() = default;

    virtual void Transport(MidiTransportKey key) = 0;
    virtual void Jog(float frames) = 0;
    // ZORREFAPP_NAVIGATE_* kind, direction -1 or +1.
    virtual void Navigate(std::uint32_t kind, int direction) = 0;
    virtual bool GetChannelCount(std::uint32_t& count) = 0;
    virtual bool GetChannelIDForIndex(std::uint32_t index, std::uint32_t& channelID) = 0;
    virtual void SetFader(std::uint32_t channelID, float value) = 0;
    virtual bool GetFader(std::uint32_t channelID, float& value) = 0;
    // state: ZORREFAPP_CHANNEL_STATE_*.
    virtual void SetChannelState(std::uint32_t channelID, std::uint32_t state, bool value) = 0;
    virtual bool GetChannelState(std::uint32_t channelID, std::uint32_t state, bool& value) = 0;
    virtual void SelectChannel(std::uint32_t channelID) = 0;
    virtual bool GetSelectedChannel(std::uint32_t& channelID) = 0;
    virtual bool GetParameterValue(std::uint32_t channelID, std::uint32_t parameter, float& value) = 0;
    virtual void SetParameterValue(std::uint32_t channelID, std::uint32_t parameter, float value) = 0;
    // The channel's components by number, as the mixer offers them ("Pan" or "Balance",
    // "Send 1"...), and one parameter of one of them (0..1).
    virtual bool HasComponent(std::uint32_t channelID, std::uint32_t component, bool& has) = 0;
    virtual bool GetComponentName(std::uint32_t channelID, std::uint32_t component, std::string& name) = 0;
    virtual bool GetComponentParameter(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                       float& value) = 0;
    virtual void SetComponentParameter(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                       float value) = 0;
    virtual void ExecuteCommand(const std::string& commandData, const std::string& commandID) = 0;
};

} // namespace zormidisurface

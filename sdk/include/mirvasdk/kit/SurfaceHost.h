#pragma once

// Authoring kit: the host as a surface's protocol core sees it. HostCalls implements it over
// the host suites; a test implements it directly, overriding what its core asks for.
//
// Threads: every call may come from any of the surface's own threads (a device or receiving
// thread, a timer) or from the host's update tick, several at once: an implementation is
// safe to call concurrently once connected. A core never calls while holding its own lock
// (a call may re-enter the surface through the host). Getters return false, and leave their
// out values alone, when the host had no answer; a getter or action that an implementation
// does not override has no answer and does nothing. Texts are UTF-8. Header-only.

#include <cstdint>
#include <string>
#include <type_traits>

namespace mirvasdk::kit {

// The transport suite's key entries, one each.
enum class TransportAction {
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
    Pause,
    ShuttleLeft,
    ShuttleStop,
    ShuttleRight,
};

class SurfaceHost {
public:
    virtual ~SurfaceHost() = default;

    // --- transport (any thread)

    virtual void Transport(TransportAction) {}
    // Moves the playhead by frames (signed).
    virtual void Jog(float /*frames*/) {}
    // The play, stop and record states as they are now, read back after an action so that a
    // surface shows it at once.
    virtual bool GetTransportState(bool& /*play*/, bool& /*stop*/, bool& /*record*/) { return false; }
    // A text of the given kind (the application's numbers: timecode, seconds, project name...).
    virtual bool GetTimeDisplay(std::uint32_t /*kind*/, std::string& /*text*/) { return false; }
    // The playhead in seconds: the application's seconds display, read as a number.
    virtual bool GetPositionSeconds(double& /*seconds*/) { return false; }

    // --- command (any thread)

    // The application's navigation kind (channels, markers...), direction -1 or +1.
    virtual void Navigate(std::uint32_t /*kind*/, int /*direction*/) {}
    // Navigate over channels: the selection moves by one (direction +1 / -1).
    virtual void MoveSelection(int /*direction*/) {}
    // commandID is what the command list's identifier text gave; an empty one is refused.
    virtual void ExecuteCommand(const std::string& /*commandData*/, const std::string& /*commandID*/) {}

    // --- markers (any thread)

    virtual bool GetMarkerCount(std::uint32_t& /*count*/) { return false; }
    virtual bool GetMarkerName(std::uint32_t /*index*/, std::string& /*name*/) { return false; }
    virtual void GotoMarker(std::uint32_t /*index*/) {}

    // --- mixer: channels other than the master by index 0..count-1, and the master (any thread)

    virtual bool GetChannelCount(std::uint32_t& /*count*/) { return false; }
    virtual bool GetChannelIDForIndex(std::uint32_t /*index*/, std::uint32_t& /*channelID*/) { return false; }
    // False when the host has no master channel.
    virtual bool GetMasterChannelID(std::uint32_t& /*channelID*/) { return false; }
    // Tells the host the surface banked by this many channels.
    virtual void AddChannelOffset(int /*delta*/) {}
    virtual void SelectChannel(std::uint32_t /*channelID*/) {}
    virtual bool GetSelectedChannel(std::uint32_t& /*channelID*/) { return false; }
    virtual bool GetChannelName(std::uint32_t /*channelID*/, std::string& /*name*/) { return false; }
    // The application's channel flags, what channel-kind views filter on.
    virtual bool GetChannelFlags(std::uint32_t /*channelID*/, std::uint32_t& /*flags*/) { return false; }
    virtual bool GetPanType(std::uint32_t /*channelID*/, std::uint32_t& /*panType*/) { return false; }
    virtual void SetFader(std::uint32_t /*channelID*/, float /*value*/) {}
    virtual bool GetFader(std::uint32_t /*channelID*/, float& /*value*/) { return false; }
    // The loudest of the channel's meters, 0..1.
    virtual bool GetMeter(std::uint32_t /*channelID*/, float& /*value*/) { return false; }
    // state: one of the application's channel state selectors (mute, solo, record-arm...).
    virtual void SetChannelState(std::uint32_t /*channelID*/, std::uint32_t /*state*/, bool /*value*/) {}
    virtual bool GetChannelState(std::uint32_t /*channelID*/, std::uint32_t /*state*/, bool& /*value*/)
    {
        return false;
    }
    // The same with a surface's own enumeration of the selectors.
    template <typename State>
        requires std::is_enum_v<State>
    void SetChannelState(std::uint32_t channelID, State state, bool value)
    {
        SetChannelState(channelID, static_cast<std::uint32_t>(state), value);
    }
    template <typename State>
        requires std::is_enum_v<State>
    bool GetChannelState(std::uint32_t channelID, State state, bool& value)
    {
        return GetChannelState(channelID, static_cast<std::uint32_t>(state), value);
    }

    // --- mixer: a channel's components by the host's numbers, and their parameters (any thread)

    virtual bool HasComponent(std::uint32_t /*channelID*/, std::uint32_t /*component*/, bool& /*has*/)
    {
        return false;
    }
    virtual bool GetComponentName(std::uint32_t /*channelID*/, std::uint32_t /*component*/, std::string& /*name*/)
    {
        return false;
    }
    virtual bool GetComponentBypass(std::uint32_t /*channelID*/, std::uint32_t /*component*/, bool& /*bypass*/)
    {
        return false;
    }
    virtual void SetComponentBypass(std::uint32_t /*channelID*/, std::uint32_t /*component*/, bool /*bypass*/) {}
    virtual bool GetParameterCount(std::uint32_t /*channelID*/, std::uint32_t /*component*/, std::uint32_t& /*count*/)
    {
        return false;
    }
    virtual bool GetParameterName(std::uint32_t /*channelID*/, std::uint32_t /*component*/,
                                  std::uint32_t /*parameter*/, std::string& /*name*/)
    {
        return false;
    }
    virtual bool GetParameterDisplay(std::uint32_t /*channelID*/, std::uint32_t /*component*/,
                                     std::uint32_t /*parameter*/, std::string& /*text*/)
    {
        return false;
    }
    // Values are 0..1.
    virtual bool GetParameterValue(std::uint32_t /*channelID*/, std::uint32_t /*component*/,
                                   std::uint32_t /*parameter*/, float& /*value*/)
    {
        return false;
    }
    virtual void SetParameterValue(std::uint32_t /*channelID*/, std::uint32_t /*component*/,
                                   std::uint32_t /*parameter*/, float /*value*/)
    {
    }
    virtual void SpinParameter(std::uint32_t /*channelID*/, std::uint32_t /*component*/, std::uint32_t /*parameter*/,
                               float /*delta*/)
    {
    }
    // A parameter of the channel's own component (the application's channel EQ), by number.
    virtual bool GetParameterValue(std::uint32_t /*channelID*/, std::uint32_t /*parameter*/, float& /*value*/)
    {
        return false;
    }
    virtual void SetParameterValue(std::uint32_t /*channelID*/, std::uint32_t /*parameter*/, float /*value*/) {}
};

} // namespace mirvasdk::kit

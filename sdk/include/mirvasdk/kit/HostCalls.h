#pragma once

// Authoring kit: the host's channels as plain C++ calls, for a surface's own threads and the
// host's alike. Each call answers false (or does nothing) while its suite or its channel
// reference is missing, so a surface never has to check first; texts are UTF-8.
// Header-only.

#include <mirvasdk/kit/HostServices.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace mirvasdk::kit {

class HostCalls {
public:
    // Where the calls go: the module's host suites and the channel references of the host
    // object the surface is connected to (ControlSurfacePluginBase::HostTransport() etc.).
    struct Refs {
        const HostServices* services = nullptr;
        MIRVASDK_ControlSurfaceHostTransport* transport = nullptr;
        MIRVASDK_ControlSurfaceHostMixer* mixer = nullptr;
        MIRVASDK_ControlSurfaceHostCommand* command = nullptr;
        MIRVASDK_ControlSurfaceHostMarker* marker = nullptr;
    };

    // Not synchronised: set them (on connect, and empty on disconnect) while no other thread
    // of the surface calls.
    void SetRefs(const Refs& refs) noexcept { refs_ = refs; }
    const Refs& GetRefs() const noexcept { return refs_; }

    // Each suite, or null while it or its channel reference is missing.
    const MIRVASDK_ControlSurfaceHostTransportSuite1* TransportSuite() const noexcept
    {
        return refs_.services && refs_.transport ? refs_.services->transport.get() : nullptr;
    }
    const MIRVASDK_ControlSurfaceHostMixerSuite1* MixerSuite() const noexcept
    {
        return refs_.services && refs_.mixer ? refs_.services->mixer.get() : nullptr;
    }
    const MIRVASDK_ControlSurfaceHostCommandSuite1* CommandSuite() const noexcept
    {
        return refs_.services && refs_.command ? refs_.services->command.get() : nullptr;
    }
    const MIRVASDK_ControlSurfaceHostMarkerSuite1* MarkerSuite() const noexcept
    {
        return refs_.services && refs_.marker ? refs_.services->marker.get() : nullptr;
    }

    // --- transport

    // One of the transport's key entries: Play, Stop, Record, BeginRewind, GotoStart, ...
    using TransportKey = MIRVASDK_Result (*MIRVASDK_ControlSurfaceHostTransportSuite1::*)(
        MIRVASDK_ControlSurfaceHostTransport*);
    void Press(TransportKey key) const
    {
        if (const auto* suite = TransportSuite())
            (suite->*key)(refs_.transport);
    }
    // One of the transport's state entries: GetPlayState, GetStopState, GetRecordState.
    using TransportFlag = MIRVASDK_Result (*MIRVASDK_ControlSurfaceHostTransportSuite1::*)(
        MIRVASDK_ControlSurfaceHostTransport*, MIRVASDK_U8*);
    bool GetFlag(TransportFlag entry, bool& value) const
    {
        const auto* suite = TransportSuite();
        MIRVASDK_U8 raw = 0;
        if (!suite || !(suite->*entry) || (suite->*entry)(refs_.transport, &raw) != MIRVASDK_Success)
            return false;
        value = raw != 0;
        return true;
    }
    void Jog(float value) const
    {
        if (const auto* suite = TransportSuite())
            suite->JogDial(refs_.transport, value, 0.f, 0);
    }
    // The time display of the given kind, the application's default length.
    bool GetTimeDisplay(std::uint32_t kind, std::string& text) const
    {
        const auto* suite = TransportSuite();
        MIRVASDK_U32 ioKind = kind;
        MIRVASDK_String handle{};
        if (!suite || suite->GetTimeDisplayString(refs_.transport, &ioKind, 0, &handle) != MIRVASDK_Success)
            return false;
        text = TakeString(handle);
        return true;
    }

    // --- command

    void Navigate(std::uint32_t kind, int direction) const
    {
        if (const auto* suite = CommandSuite())
            suite->Navigate(refs_.command, static_cast<MIRVASDK_U8>(kind), direction, 0, 0);
    }
    // commandID is what GetCommand's identifier text gave; an empty one is refused by the host.
    void ExecuteCommand(const std::string& commandData, const std::string& commandID) const
    {
        const auto* suite = CommandSuite();
        if (!suite)
            return;
        const InString data(commandData);
        const InString id(commandID);
        if (id.get())
            suite->ExecuteCommand(refs_.command, data.get(), id.get());
    }

    // --- markers

    bool GetMarkerCount(std::uint32_t& count) const
    {
        const auto* suite = MarkerSuite();
        return suite && suite->GetMarkerCount(refs_.marker, &count) == MIRVASDK_Success;
    }
    bool GetMarkerName(std::uint32_t index, std::uint32_t maxLength, std::string& name) const
    {
        const auto* suite = MarkerSuite();
        MIRVASDK_String handle{};
        if (!suite || suite->GetMarkerName(refs_.marker, index, maxLength, &handle) != MIRVASDK_Success)
            return false;
        name = TakeString(handle);
        return true;
    }
    void GotoMarker(std::uint32_t index) const
    {
        if (const auto* suite = MarkerSuite())
            suite->GotoMarker(refs_.marker, index);
    }

    // --- mixer: channels

    bool GetChannelCount(std::uint32_t& count) const
    {
        const auto* suite = MixerSuite();
        return suite && suite->GetChannelCount(refs_.mixer, &count) == MIRVASDK_Success;
    }
    bool GetChannelIDForIndex(std::uint32_t index, std::uint32_t& channelID) const
    {
        const auto* suite = MixerSuite();
        return suite && suite->GetChannelIDForIndex(refs_.mixer, index, &channelID) == MIRVASDK_Success;
    }
    bool GetMasterChannelID(std::uint32_t& channelID) const
    {
        const auto* suite = MixerSuite();
        return suite && suite->GetMasterChannelID(refs_.mixer, &channelID) == MIRVASDK_Success;
    }
    void AddChannelOffset(int delta) const
    {
        if (const auto* suite = MixerSuite())
            suite->AddChannelOffset(refs_.mixer, delta);
    }
    void SelectChannel(std::uint32_t channelID) const
    {
        if (const auto* suite = MixerSuite())
            suite->SetSelectedChannelID(refs_.mixer, channelID);
    }
    bool GetSelectedChannel(std::uint32_t& channelID) const
    {
        const auto* suite = MixerSuite();
        return suite && suite->GetSelectedChannelID(refs_.mixer, &channelID) == MIRVASDK_Success;
    }
    bool GetChannelName(std::uint32_t channelID, std::uint32_t maxLength, std::string& name) const
    {
        const auto* suite = MixerSuite();
        MIRVASDK_String handle{};
        if (!suite || suite->GetChannelName(refs_.mixer, channelID, maxLength, &handle) != MIRVASDK_Success)
            return false;
        name = TakeString(handle);
        return true;
    }
    void SetFader(std::uint32_t channelID, float value) const
    {
        if (const auto* suite = MixerSuite())
            suite->SetChannelFader(refs_.mixer, channelID, value);
    }
    bool GetFader(std::uint32_t channelID, float& value) const
    {
        const auto* suite = MixerSuite();
        return suite && suite->GetChannelFader(refs_.mixer, channelID, &value) == MIRVASDK_Success;
    }
    // state: one of the application's channel state selectors (mute, solo, record-arm, ...).
    void SetChannelState(std::uint32_t channelID, std::uint32_t state, bool value) const
    {
        if (const auto* suite = MixerSuite())
            suite->SetChannelState(refs_.mixer, channelID, state, value ? 1 : 0);
    }
    bool GetChannelState(std::uint32_t channelID, std::uint32_t state, bool& value) const
    {
        const auto* suite = MixerSuite();
        MIRVASDK_U8 raw = 0;
        if (!suite || suite->GetChannelState(refs_.mixer, channelID, state, &raw) != MIRVASDK_Success)
            return false;
        value = raw != 0;
        return true;
    }
    bool GetPanType(std::uint32_t channelID, std::uint32_t& panType) const
    {
        const auto* suite = MixerSuite();
        return suite && suite->GetChannelPanType(refs_.mixer, channelID, &panType) == MIRVASDK_Success;
    }
    // One bar for a strip: the loudest of the channel's meters (of its first kMaxMeters).
    static constexpr MIRVASDK_U32 kMaxMeters = 8;
    bool GetLoudestMeter(std::uint32_t channelID, float& value) const
    {
        const auto* suite = MixerSuite();
        MIRVASDK_U32 channels = 0;
        if (!suite || suite->GetChannelNumChannels(refs_.mixer, channelID, &channels) != MIRVASDK_Success)
            return false;
        channels = std::clamp<MIRVASDK_U32>(channels, 1, kMaxMeters);
        MIRVASDK_F32 values[kMaxMeters] = {};
        if (suite->GetChannelMeterValues(refs_.mixer, channelID, channels, values) != MIRVASDK_Success)
            return false;
        value = *std::max_element(values, values + channels);
        return true;
    }

    // --- mixer: components and their parameters

    bool GetParameterCount(std::uint32_t channelID, std::uint32_t component, std::uint32_t& count) const
    {
        const auto* suite = MixerSuite();
        return suite &&
               suite->GetComponentParameterCount(refs_.mixer, channelID, component, &count) == MIRVASDK_Success;
    }
    bool GetParameterName(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                          std::uint32_t maxLength, std::string& name) const
    {
        const auto* suite = MixerSuite();
        MIRVASDK_String handle{};
        if (!suite || suite->GetComponentParameterName(refs_.mixer, channelID, component, parameter, maxLength,
                                                       &handle) != MIRVASDK_Success)
            return false;
        name = TakeString(handle);
        return true;
    }
    bool GetParameterDisplay(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                             std::uint32_t maxLength, std::string& text) const
    {
        const auto* suite = MixerSuite();
        MIRVASDK_String handle{};
        if (!suite || suite->GetComponentParameterDisplay(refs_.mixer, channelID, component, parameter, maxLength,
                                                          &handle) != MIRVASDK_Success)
            return false;
        text = TakeString(handle);
        return true;
    }
    bool GetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                           float& value) const
    {
        const auto* suite = MixerSuite();
        return suite && suite->GetComponentParameterValue(refs_.mixer, channelID, component, parameter, &value) ==
                            MIRVASDK_Success;
    }
    void SetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                           float value) const
    {
        if (const auto* suite = MixerSuite())
            suite->SetComponentParameterValue(refs_.mixer, channelID, component, parameter, value);
    }
    void SpinParameter(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter, float delta) const
    {
        if (const auto* suite = MixerSuite())
            suite->SpinComponentParameterValue(refs_.mixer, channelID, component, parameter, delta);
    }
    bool GetComponentBypass(std::uint32_t channelID, std::uint32_t component, bool& bypass) const
    {
        const auto* suite = MixerSuite();
        MIRVASDK_U8 raw = 0;
        if (!suite || suite->GetComponentBypass(refs_.mixer, channelID, component, &raw) != MIRVASDK_Success)
            return false;
        bypass = raw != 0;
        return true;
    }
    void SetComponentBypass(std::uint32_t channelID, std::uint32_t component, bool bypass) const
    {
        if (const auto* suite = MixerSuite())
            suite->SetComponentBypass(refs_.mixer, channelID, component, bypass ? 1 : 0);
    }

private:
    Refs refs_;
};

} // namespace mirvasdk::kit

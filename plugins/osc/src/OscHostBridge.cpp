#include "OscHostBridge.h"

#include <zorrefapp/RefAppProfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zorosc {

namespace {

constexpr MIRVASDK_U32 kMaxNameLength = 64;
constexpr MIRVASDK_U32 kMaxMeterChannels = 8;

} // namespace

const MIRVASDK_ControlSurfaceHostMixerSuite1* OscHostBridge::Mixer() const
{
    return refs_.services && refs_.mixer ? refs_.services->mixer.get() : nullptr;
}

void OscHostBridge::Transport(OscTransportAction action)
{
    const MIRVASDK_ControlSurfaceHostTransportSuite1* suite = refs_.services ? refs_.services->transport.get() : nullptr;
    MIRVASDK_ControlSurfaceHostTransport* t = refs_.transport;
    if (!suite || !t)
        return;
    switch (action) {
    case OscTransportAction::Play: suite->Play(t); break;
    case OscTransportAction::Stop: suite->Stop(t); break;
    case OscTransportAction::Record: suite->Record(t); break;
    case OscTransportAction::BeginForward: suite->BeginForward(t); break;
    case OscTransportAction::EndForward: suite->EndForward(t); break;
    case OscTransportAction::BeginRewind: suite->BeginRewind(t); break;
    case OscTransportAction::EndRewind: suite->EndRewind(t); break;
    case OscTransportAction::GotoStart: suite->GotoStart(t); break;
    case OscTransportAction::ToggleCycle: suite->ToggleCycle(t); break;
    case OscTransportAction::GotoNext: suite->GotoNext(t); break;
    case OscTransportAction::GotoPrevious: suite->GotoPrevious(t); break;
    }
}

void OscHostBridge::Jog(float delta)
{
    const MIRVASDK_ControlSurfaceHostTransportSuite1* suite = refs_.services ? refs_.services->transport.get() : nullptr;
    if (suite && refs_.transport)
        suite->JogDial(refs_.transport, delta, 0.f, 0);
}

bool OscHostBridge::GetPositionSeconds(double& seconds)
{
    const MIRVASDK_ControlSurfaceHostTransportSuite1* suite = refs_.services ? refs_.services->transport.get() : nullptr;
    MIRVASDK_U32 kind = ZORREFAPP_TIME_DISPLAY_SECONDS;
    MIRVASDK_String handle{};
    if (!suite || !refs_.transport ||
        suite->GetTimeDisplayString(refs_.transport, &kind, 0, &handle) != MIRVASDK_Success)
        return false;
    const std::string text = mirvasdk::kit::TakeString(handle);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value))
        return false;
    seconds = value;
    return true;
}

bool OscHostBridge::GetMarkerCount(std::uint32_t& count)
{
    const MIRVASDK_ControlSurfaceHostMarkerSuite1* suite = refs_.services ? refs_.services->marker.get() : nullptr;
    return suite && refs_.marker && suite->GetMarkerCount(refs_.marker, &count) == MIRVASDK_Success;
}

bool OscHostBridge::GetMarkerName(std::uint32_t index, std::string& name)
{
    const MIRVASDK_ControlSurfaceHostMarkerSuite1* suite = refs_.services ? refs_.services->marker.get() : nullptr;
    MIRVASDK_String handle{};
    if (!suite || !refs_.marker || suite->GetMarkerName(refs_.marker, index, kMaxNameLength, &handle) != MIRVASDK_Success)
        return false;
    name = mirvasdk::kit::TakeString(handle);
    return true;
}

void OscHostBridge::GotoMarker(std::uint32_t index)
{
    const MIRVASDK_ControlSurfaceHostMarkerSuite1* suite = refs_.services ? refs_.services->marker.get() : nullptr;
    if (suite && refs_.marker)
        suite->GotoMarker(refs_.marker, index);
}

bool OscHostBridge::GetChannelCount(std::uint32_t& count)
{
    const auto* suite = Mixer();
    return suite && suite->GetChannelCount(refs_.mixer, &count) == MIRVASDK_Success;
}

bool OscHostBridge::GetChannelIDForIndex(std::uint32_t index, std::uint32_t& channelID)
{
    const auto* suite = Mixer();
    return suite && suite->GetChannelIDForIndex(refs_.mixer, index, &channelID) == MIRVASDK_Success;
}

bool OscHostBridge::GetMasterChannelID(std::uint32_t& channelID)
{
    const auto* suite = Mixer();
    return suite && suite->GetMasterChannelID(refs_.mixer, &channelID) == MIRVASDK_Success;
}

void OscHostBridge::SetFader(std::uint32_t channelID, float value)
{
    if (const auto* suite = Mixer())
        suite->SetChannelFader(refs_.mixer, channelID, value);
}

bool OscHostBridge::GetFader(std::uint32_t channelID, float& value)
{
    const auto* suite = Mixer();
    return suite && suite->GetChannelFader(refs_.mixer, channelID, &value) == MIRVASDK_Success;
}

void OscHostBridge::SetChannelState(std::uint32_t channelID, OscChannelState state, bool value)
{
    if (const auto* suite = Mixer())
        suite->SetChannelState(refs_.mixer, channelID, static_cast<MIRVASDK_U32>(state), value ? 1 : 0);
}

bool OscHostBridge::GetChannelState(std::uint32_t channelID, OscChannelState state, bool& value)
{
    const auto* suite = Mixer();
    MIRVASDK_U8 raw = 0;
    if (!suite || suite->GetChannelState(refs_.mixer, channelID, static_cast<MIRVASDK_U32>(state), &raw) !=
                      MIRVASDK_Success)
        return false;
    value = raw != 0;
    return true;
}

void OscHostBridge::SelectChannel(std::uint32_t channelID)
{
    if (const auto* suite = Mixer())
        suite->SetSelectedChannelID(refs_.mixer, channelID);
}

bool OscHostBridge::GetSelectedChannel(std::uint32_t& channelID)
{
    const auto* suite = Mixer();
    return suite && suite->GetSelectedChannelID(refs_.mixer, &channelID) == MIRVASDK_Success;
}

bool OscHostBridge::GetChannelName(std::uint32_t channelID, std::string& name)
{
    const auto* suite = Mixer();
    MIRVASDK_String handle{};
    if (!suite || suite->GetChannelName(refs_.mixer, channelID, kMaxNameLength, &handle) != MIRVASDK_Success)
        return false;
    name = mirvasdk::kit::TakeString(handle);
    return true;
}

bool OscHostBridge::GetMeter(std::uint32_t channelID, float& value)
{
    const auto* suite = Mixer();
    MIRVASDK_U32 channels = 0;
    if (!suite || suite->GetChannelNumChannels(refs_.mixer, channelID, &channels) != MIRVASDK_Success)
        return false;
    channels = std::clamp<MIRVASDK_U32>(channels, 1, kMaxMeterChannels);
    MIRVASDK_F32 values[kMaxMeterChannels] = {};
    if (suite->GetChannelMeterValues(refs_.mixer, channelID, channels, values) != MIRVASDK_Success)
        return false;
    // One bar per strip: the loudest of the channel's meters.
    value = *std::max_element(values, values + channels);
    return true;
}

void OscHostBridge::ExecuteCommand(const std::string& commandData, const std::string& commandID)
{
    const MIRVASDK_ControlSurfaceHostCommandSuite1* suite = refs_.services ? refs_.services->command.get() : nullptr;
    if (!suite || !refs_.command)
        return;
    const mirvasdk::kit::InString data(commandData);
    const mirvasdk::kit::InString id(commandID);
    if (id.get())
        suite->ExecuteCommand(refs_.command, data.get(), id.get());
}

} // namespace zorosc

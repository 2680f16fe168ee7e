#include "OscHostBridge.h"

#include <zorrefapp/RefAppProfile.h>

#include <cmath>
#include <cstdlib>

namespace zorosc {

namespace {

constexpr MIRVASDK_U32 kMaxNameLength = 64;

using Suite = MIRVASDK_ControlSurfaceHostTransportSuite1;

} // namespace

void OscHostBridge::Transport(OscTransportAction action)
{
    switch (action) {
    case OscTransportAction::Play: host_.Press(&Suite::Play); break;
    case OscTransportAction::Stop: host_.Press(&Suite::Stop); break;
    case OscTransportAction::Record: host_.Press(&Suite::Record); break;
    case OscTransportAction::BeginForward: host_.Press(&Suite::BeginForward); break;
    case OscTransportAction::EndForward: host_.Press(&Suite::EndForward); break;
    case OscTransportAction::BeginRewind: host_.Press(&Suite::BeginRewind); break;
    case OscTransportAction::EndRewind: host_.Press(&Suite::EndRewind); break;
    case OscTransportAction::GotoStart: host_.Press(&Suite::GotoStart); break;
    case OscTransportAction::ToggleCycle: host_.Press(&Suite::ToggleCycle); break;
    case OscTransportAction::GotoNext: host_.Press(&Suite::GotoNext); break;
    case OscTransportAction::GotoPrevious: host_.Press(&Suite::GotoPrevious); break;
    }
}

void OscHostBridge::Jog(float delta) { host_.Jog(delta); }

bool OscHostBridge::GetTransportState(bool& play, bool& stop, bool& record)
{
    return host_.GetFlag(&Suite::GetPlayState, play) && host_.GetFlag(&Suite::GetStopState, stop) &&
           host_.GetFlag(&Suite::GetRecordState, record);
}

bool OscHostBridge::GetPositionSeconds(double& seconds)
{
    std::string text;
    if (!host_.GetTimeDisplay(ZORREFAPP_TIME_DISPLAY_SECONDS, text))
        return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value))
        return false;
    seconds = value;
    return true;
}

bool OscHostBridge::GetMarkerCount(std::uint32_t& count) { return host_.GetMarkerCount(count); }

bool OscHostBridge::GetMarkerName(std::uint32_t index, std::string& name)
{
    return host_.GetMarkerName(index, kMaxNameLength, name);
}

void OscHostBridge::GotoMarker(std::uint32_t index) { host_.GotoMarker(index); }

bool OscHostBridge::GetChannelCount(std::uint32_t& count) { return host_.GetChannelCount(count); }

bool OscHostBridge::GetChannelIDForIndex(std::uint32_t index, std::uint32_t& channelID)
{
    return host_.GetChannelIDForIndex(index, channelID);
}

bool OscHostBridge::GetMasterChannelID(std::uint32_t& channelID) { return host_.GetMasterChannelID(channelID); }

void OscHostBridge::SetFader(std::uint32_t channelID, float value) { host_.SetFader(channelID, value); }

bool OscHostBridge::GetFader(std::uint32_t channelID, float& value) { return host_.GetFader(channelID, value); }

void OscHostBridge::SetChannelState(std::uint32_t channelID, OscChannelState state, bool value)
{
    host_.SetChannelState(channelID, static_cast<std::uint32_t>(state), value);
}

bool OscHostBridge::GetChannelState(std::uint32_t channelID, OscChannelState state, bool& value)
{
    return host_.GetChannelState(channelID, static_cast<std::uint32_t>(state), value);
}

void OscHostBridge::SelectChannel(std::uint32_t channelID) { host_.SelectChannel(channelID); }

bool OscHostBridge::GetSelectedChannel(std::uint32_t& channelID) { return host_.GetSelectedChannel(channelID); }

bool OscHostBridge::GetChannelName(std::uint32_t channelID, std::string& name)
{
    return host_.GetChannelName(channelID, kMaxNameLength, name);
}

bool OscHostBridge::GetMeter(std::uint32_t channelID, float& value) { return host_.GetLoudestMeter(channelID, value); }

bool OscHostBridge::HasComponent(std::uint32_t channelID, std::uint32_t component, bool& has)
{
    const auto* suite = host_.MixerSuite();
    MIRVASDK_U8 raw = 0;
    if (!suite || !suite->HasComponent ||
        suite->HasComponent(host_.GetRefs().mixer, channelID, component, &raw) != MIRVASDK_Success)
        return false;
    has = raw != 0;
    return true;
}

bool OscHostBridge::GetComponentName(std::uint32_t channelID, std::uint32_t component, std::string& name)
{
    const auto* suite = host_.MixerSuite();
    MIRVASDK_String handle{};
    if (!suite || !suite->GetComponentName ||
        suite->GetComponentName(host_.GetRefs().mixer, channelID, component, kMaxNameLength, &handle) !=
            MIRVASDK_Success)
        return false;
    name = mirvasdk::kit::TakeString(handle);
    return true;
}

bool OscHostBridge::GetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                      float& value)
{
    return host_.GetParameterValue(channelID, component, parameter, value);
}

void OscHostBridge::SetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                      float value)
{
    host_.SetParameterValue(channelID, component, parameter, value);
}

void OscHostBridge::ExecuteCommand(const std::string& commandData, const std::string& commandID)
{
    host_.ExecuteCommand(commandData, commandID);
}

void OscHostBridge::MoveSelection(int direction) { host_.Navigate(ZORREFAPP_NAVIGATE_CHANNELS, direction); }

bool OscHostBridge::GetProjectText(std::uint32_t kind, std::string& text) { return host_.GetTimeDisplay(kind, text); }

} // namespace zorosc

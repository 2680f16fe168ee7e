#include "WebHostBridge.h"

namespace zorweb {

namespace {

constexpr MIRVASDK_U32 kMaxNameLength = 64;

using Suite = MIRVASDK_ControlSurfaceHostTransportSuite1;

} // namespace

void WebHostBridge::Transport(WebTransportAction action)
{
    switch (action) {
    case WebTransportAction::Play: host_.Press(&Suite::Play); break;
    case WebTransportAction::Stop: host_.Press(&Suite::Stop); break;
    case WebTransportAction::Record: host_.Press(&Suite::Record); break;
    case WebTransportAction::BeginRewind: host_.Press(&Suite::BeginRewind); break;
    case WebTransportAction::EndRewind: host_.Press(&Suite::EndRewind); break;
    case WebTransportAction::BeginForward: host_.Press(&Suite::BeginForward); break;
    case WebTransportAction::EndForward: host_.Press(&Suite::EndForward); break;
    case WebTransportAction::GotoStart: host_.Press(&Suite::GotoStart); break;
    case WebTransportAction::ToggleCycle: host_.Press(&Suite::ToggleCycle); break;
    case WebTransportAction::GotoNext: host_.Press(&Suite::GotoNext); break;
    case WebTransportAction::GotoPrevious: host_.Press(&Suite::GotoPrevious); break;
    }
}

bool WebHostBridge::GetMarkerCount(std::uint32_t& count) { return host_.GetMarkerCount(count); }

bool WebHostBridge::GetMarkerName(std::uint32_t index, std::string& name)
{
    return host_.GetMarkerName(index, kMaxNameLength, name);
}

void WebHostBridge::GotoMarker(std::uint32_t index) { host_.GotoMarker(index); }

bool WebHostBridge::GetChannelCount(std::uint32_t& count) { return host_.GetChannelCount(count); }

bool WebHostBridge::GetChannelIDForIndex(std::uint32_t index, std::uint32_t& channelID)
{
    return host_.GetChannelIDForIndex(index, channelID);
}

bool WebHostBridge::GetMasterChannelID(std::uint32_t& channelID) { return host_.GetMasterChannelID(channelID); }

void WebHostBridge::SetFader(std::uint32_t channelID, float value) { host_.SetFader(channelID, value); }

bool WebHostBridge::GetFader(std::uint32_t channelID, float& value) { return host_.GetFader(channelID, value); }

void WebHostBridge::SetChannelState(std::uint32_t channelID, WebChannelState state, bool value)
{
    host_.SetChannelState(channelID, static_cast<std::uint32_t>(state), value);
}

bool WebHostBridge::GetChannelState(std::uint32_t channelID, WebChannelState state, bool& value)
{
    return host_.GetChannelState(channelID, static_cast<std::uint32_t>(state), value);
}

void WebHostBridge::SelectChannel(std::uint32_t channelID) { host_.SelectChannel(channelID); }

bool WebHostBridge::GetSelectedChannel(std::uint32_t& channelID) { return host_.GetSelectedChannel(channelID); }

bool WebHostBridge::GetChannelName(std::uint32_t channelID, std::string& name)
{
    return host_.GetChannelName(channelID, kMaxNameLength, name);
}

bool WebHostBridge::GetMeter(std::uint32_t channelID, float& value) { return host_.GetLoudestMeter(channelID, value); }

void WebHostBridge::ExecuteCommand(const std::string& commandData, const std::string& commandID)
{
    host_.ExecuteCommand(commandData, commandID);
}

} // namespace zorweb

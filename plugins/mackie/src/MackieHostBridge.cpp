#include "MackieHostBridge.h"

namespace zormackie {

namespace {

// Names longer than a strip can show are of no use to it.
constexpr MIRVASDK_U32 kMaxNameLength = 32;

using Suite = MIRVASDK_ControlSurfaceHostTransportSuite1;

} // namespace

void MackieHostBridge::Transport(MackieTransportAction action)
{
    switch (action) {
    case MackieTransportAction::Play: host_.Press(&Suite::Play); break;
    case MackieTransportAction::Stop: host_.Press(&Suite::Stop); break;
    case MackieTransportAction::Record: host_.Press(&Suite::Record); break;
    case MackieTransportAction::BeginRewind: host_.Press(&Suite::BeginRewind); break;
    case MackieTransportAction::EndRewind: host_.Press(&Suite::EndRewind); break;
    case MackieTransportAction::BeginForward: host_.Press(&Suite::BeginForward); break;
    case MackieTransportAction::EndForward: host_.Press(&Suite::EndForward); break;
    case MackieTransportAction::ToggleCycle: host_.Press(&Suite::ToggleCycle); break;
    case MackieTransportAction::GotoStart: host_.Press(&Suite::GotoStart); break;
    case MackieTransportAction::GotoNext: host_.Press(&Suite::GotoNext); break;
    case MackieTransportAction::GotoPrevious: host_.Press(&Suite::GotoPrevious); break;
    case MackieTransportAction::ShuttleLeft: host_.Press(&Suite::ShuttleLeft); break;
    case MackieTransportAction::ShuttleStop: host_.Press(&Suite::ShuttleStop); break;
    case MackieTransportAction::ShuttleRight: host_.Press(&Suite::ShuttleRight); break;
    }
}

void MackieHostBridge::Jog(float frames) { host_.Jog(frames); }

void MackieHostBridge::Navigate(std::uint32_t kind, int direction) { host_.Navigate(kind, direction); }

bool MackieHostBridge::GetTimeDisplay(std::uint32_t kind, std::string& text) { return host_.GetTimeDisplay(kind, text); }

bool MackieHostBridge::GetChannelCount(std::uint32_t& count) { return host_.GetChannelCount(count); }

bool MackieHostBridge::GetChannelIDForIndex(std::uint32_t index, std::uint32_t& channelID)
{
    return host_.GetChannelIDForIndex(index, channelID);
}

bool MackieHostBridge::GetMasterChannelID(std::uint32_t& channelID) { return host_.GetMasterChannelID(channelID); }

void MackieHostBridge::SetFader(std::uint32_t channelID, float value) { host_.SetFader(channelID, value); }

bool MackieHostBridge::GetFader(std::uint32_t channelID, float& value) { return host_.GetFader(channelID, value); }

void MackieHostBridge::SetChannelState(std::uint32_t channelID, MackieChannelState state, bool value)
{
    host_.SetChannelState(channelID, static_cast<std::uint32_t>(state), value);
}

bool MackieHostBridge::GetChannelState(std::uint32_t channelID, MackieChannelState state, bool& value)
{
    return host_.GetChannelState(channelID, static_cast<std::uint32_t>(state), value);
}

void MackieHostBridge::AddChannelOffset(int delta) { host_.AddChannelOffset(delta); }

void MackieHostBridge::SelectChannel(std::uint32_t channelID) { host_.SelectChannel(channelID); }

bool MackieHostBridge::GetSelectedChannel(std::uint32_t& channelID) { return host_.GetSelectedChannel(channelID); }

bool MackieHostBridge::GetChannelName(std::uint32_t channelID, std::string& name)
{
    return host_.GetChannelName(channelID, kMaxNameLength, name);
}

bool MackieHostBridge::GetPanType(std::uint32_t channelID, std::uint32_t& panType)
{
    return host_.GetPanType(channelID, panType);
}

bool MackieHostBridge::GetMeter(std::uint32_t channelID, float& value) { return host_.GetLoudestMeter(channelID, value); }

bool MackieHostBridge::GetParameterCount(std::uint32_t channelID, std::uint32_t component, std::uint32_t& count)
{
    return host_.GetParameterCount(channelID, component, count);
}

bool MackieHostBridge::GetParameterName(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                        std::string& name)
{
    return host_.GetParameterName(channelID, component, parameter, kMaxNameLength, name);
}

bool MackieHostBridge::GetParameterDisplay(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                           std::string& text)
{
    return host_.GetParameterDisplay(channelID, component, parameter, kMaxNameLength, text);
}

bool MackieHostBridge::GetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                         float& value)
{
    return host_.GetParameterValue(channelID, component, parameter, value);
}

void MackieHostBridge::SetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                         float value)
{
    host_.SetParameterValue(channelID, component, parameter, value);
}

void MackieHostBridge::SpinParameter(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                     float delta)
{
    host_.SpinParameter(channelID, component, parameter, delta);
}

bool MackieHostBridge::HasComponent(std::uint32_t channelID, std::uint32_t component, bool& has)
{
    const auto* suite = host_.MixerSuite();
    MIRVASDK_U8 raw = 0;
    if (!suite || !suite->HasComponent ||
        suite->HasComponent(host_.GetRefs().mixer, channelID, component, &raw) != MIRVASDK_Success)
        return false;
    has = raw != 0;
    return true;
}

bool MackieHostBridge::GetComponentName(std::uint32_t channelID, std::uint32_t component, std::string& name)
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

bool MackieHostBridge::GetChannelFlags(std::uint32_t channelID, std::uint32_t& flags)
{
    const auto* suite = host_.MixerSuite();
    return suite && suite->GetChannelFlags &&
           suite->GetChannelFlags(host_.GetRefs().mixer, channelID, &flags) == MIRVASDK_Success;
}

bool MackieHostBridge::GetComponentBypass(std::uint32_t channelID, std::uint32_t component, bool& bypass)
{
    return host_.GetComponentBypass(channelID, component, bypass);
}

void MackieHostBridge::SetComponentBypass(std::uint32_t channelID, std::uint32_t component, bool bypass)
{
    host_.SetComponentBypass(channelID, component, bypass);
}

void MackieHostBridge::ExecuteCommand(const std::string& commandData, const std::string& commandID)
{
    host_.ExecuteCommand(commandData, commandID);
}

} // namespace zormackie

#include "MackieHostBridge.h"

#include <algorithm>

namespace zormackie {

namespace {

// Names longer than a strip can show are of no use to it.
constexpr MIRVASDK_U32 kMaxNameLength = 32;
constexpr MIRVASDK_U32 kMaxMeterChannels = 8;

} // namespace

const MIRVASDK_ControlSurfaceHostMixerSuite1* MackieHostBridge::Mixer() const
{
    return refs_.services && refs_.mixer ? refs_.services->mixer.get() : nullptr;
}

const MIRVASDK_ControlSurfaceHostTransportSuite1* MackieHostBridge::TransportSuite() const
{
    return refs_.services && refs_.transport ? refs_.services->transport.get() : nullptr;
}

void MackieHostBridge::Transport(MackieTransportAction action)
{
    const auto* suite = TransportSuite();
    MIRVASDK_ControlSurfaceHostTransport* t = refs_.transport;
    if (!suite)
        return;
    switch (action) {
    case MackieTransportAction::Play: suite->Play(t); break;
    case MackieTransportAction::Stop: suite->Stop(t); break;
    case MackieTransportAction::Record: suite->Record(t); break;
    case MackieTransportAction::BeginRewind: suite->BeginRewind(t); break;
    case MackieTransportAction::EndRewind: suite->EndRewind(t); break;
    case MackieTransportAction::BeginForward: suite->BeginForward(t); break;
    case MackieTransportAction::EndForward: suite->EndForward(t); break;
    case MackieTransportAction::ToggleCycle: suite->ToggleCycle(t); break;
    case MackieTransportAction::GotoStart: suite->GotoStart(t); break;
    case MackieTransportAction::GotoNext: suite->GotoNext(t); break;
    case MackieTransportAction::GotoPrevious: suite->GotoPrevious(t); break;
    }
}

void MackieHostBridge::Jog(float frames)
{
    if (const auto* suite = TransportSuite())
        suite->JogDial(refs_.transport, frames, 0.f, 0);
}

void MackieHostBridge::Navigate(std::uint32_t kind, int direction)
{
    const MIRVASDK_ControlSurfaceHostCommandSuite1* suite = refs_.services ? refs_.services->command.get() : nullptr;
    if (suite && refs_.command)
        suite->Navigate(refs_.command, static_cast<MIRVASDK_U8>(kind), direction, 0, 0);
}

bool MackieHostBridge::GetTimeDisplay(std::uint32_t kind, std::string& text)
{
    const auto* suite = TransportSuite();
    MIRVASDK_String handle{};
    MIRVASDK_U32 ioKind = kind;
    if (!suite || suite->GetTimeDisplayString(refs_.transport, &ioKind, 0, &handle) != MIRVASDK_Success)
        return false;
    text = mirvasdk::kit::TakeString(handle);
    return true;
}

bool MackieHostBridge::GetChannelCount(std::uint32_t& count)
{
    const auto* suite = Mixer();
    return suite && suite->GetChannelCount(refs_.mixer, &count) == MIRVASDK_Success;
}

bool MackieHostBridge::GetChannelIDForIndex(std::uint32_t index, std::uint32_t& channelID)
{
    const auto* suite = Mixer();
    return suite && suite->GetChannelIDForIndex(refs_.mixer, index, &channelID) == MIRVASDK_Success;
}

bool MackieHostBridge::GetMasterChannelID(std::uint32_t& channelID)
{
    const auto* suite = Mixer();
    return suite && suite->GetMasterChannelID(refs_.mixer, &channelID) == MIRVASDK_Success;
}

void MackieHostBridge::SetFader(std::uint32_t channelID, float value)
{
    if (const auto* suite = Mixer())
        suite->SetChannelFader(refs_.mixer, channelID, value);
}

bool MackieHostBridge::GetFader(std::uint32_t channelID, float& value)
{
    const auto* suite = Mixer();
    return suite && suite->GetChannelFader(refs_.mixer, channelID, &value) == MIRVASDK_Success;
}

void MackieHostBridge::SetChannelState(std::uint32_t channelID, MackieChannelState state, bool value)
{
    if (const auto* suite = Mixer())
        suite->SetChannelState(refs_.mixer, channelID, static_cast<MIRVASDK_U32>(state), value ? 1 : 0);
}

bool MackieHostBridge::GetChannelState(std::uint32_t channelID, MackieChannelState state, bool& value)
{
    const auto* suite = Mixer();
    MIRVASDK_U8 raw = 0;
    if (!suite ||
        suite->GetChannelState(refs_.mixer, channelID, static_cast<MIRVASDK_U32>(state), &raw) != MIRVASDK_Success)
        return false;
    value = raw != 0;
    return true;
}

void MackieHostBridge::AddChannelOffset(int delta)
{
    if (const auto* suite = Mixer())
        suite->AddChannelOffset(refs_.mixer, delta);
}

void MackieHostBridge::SelectChannel(std::uint32_t channelID)
{
    if (const auto* suite = Mixer())
        suite->SetSelectedChannelID(refs_.mixer, channelID);
}

bool MackieHostBridge::GetSelectedChannel(std::uint32_t& channelID)
{
    const auto* suite = Mixer();
    return suite && suite->GetSelectedChannelID(refs_.mixer, &channelID) == MIRVASDK_Success;
}

bool MackieHostBridge::GetChannelName(std::uint32_t channelID, std::string& name)
{
    const auto* suite = Mixer();
    MIRVASDK_String handle{};
    if (!suite || suite->GetChannelName(refs_.mixer, channelID, kMaxNameLength, &handle) != MIRVASDK_Success)
        return false;
    name = mirvasdk::kit::TakeString(handle);
    return true;
}

bool MackieHostBridge::GetPanType(std::uint32_t channelID, std::uint32_t& panType)
{
    const auto* suite = Mixer();
    return suite && suite->GetChannelPanType(refs_.mixer, channelID, &panType) == MIRVASDK_Success;
}

bool MackieHostBridge::GetMeter(std::uint32_t channelID, float& value)
{
    const auto* suite = Mixer();
    MIRVASDK_U32 channels = 0;
    if (!suite || suite->GetChannelNumChannels(refs_.mixer, channelID, &channels) != MIRVASDK_Success)
        return false;
    channels = std::clamp<MIRVASDK_U32>(channels, 1, kMaxMeterChannels);
    MIRVASDK_F32 values[kMaxMeterChannels] = {};
    if (suite->GetChannelMeterValues(refs_.mixer, channelID, channels, values) != MIRVASDK_Success)
        return false;
    value = *std::max_element(values, values + channels);
    return true;
}

bool MackieHostBridge::GetParameterCount(std::uint32_t channelID, std::uint32_t component, std::uint32_t& count)
{
    const auto* suite = Mixer();
    return suite && suite->GetComponentParameterCount(refs_.mixer, channelID, component, &count) == MIRVASDK_Success;
}

bool MackieHostBridge::GetParameterName(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                        std::string& name)
{
    const auto* suite = Mixer();
    MIRVASDK_String handle{};
    if (!suite || suite->GetComponentParameterName(refs_.mixer, channelID, component, parameter, kMaxNameLength,
                                                   &handle) != MIRVASDK_Success)
        return false;
    name = mirvasdk::kit::TakeString(handle);
    return true;
}

bool MackieHostBridge::GetParameterDisplay(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                           std::string& text)
{
    const auto* suite = Mixer();
    MIRVASDK_String handle{};
    if (!suite || suite->GetComponentParameterDisplay(refs_.mixer, channelID, component, parameter, kMaxNameLength,
                                                      &handle) != MIRVASDK_Success)
        return false;
    text = mirvasdk::kit::TakeString(handle);
    return true;
}

bool MackieHostBridge::GetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                         float& value)
{
    const auto* suite = Mixer();
    return suite &&
           suite->GetComponentParameterValue(refs_.mixer, channelID, component, parameter, &value) == MIRVASDK_Success;
}

void MackieHostBridge::SetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                         float value)
{
    if (const auto* suite = Mixer())
        suite->SetComponentParameterValue(refs_.mixer, channelID, component, parameter, value);
}

void MackieHostBridge::SpinParameter(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                                     float delta)
{
    if (const auto* suite = Mixer())
        suite->SpinComponentParameterValue(refs_.mixer, channelID, component, parameter, delta);
}

bool MackieHostBridge::GetComponentBypass(std::uint32_t channelID, std::uint32_t component, bool& bypass)
{
    const auto* suite = Mixer();
    MIRVASDK_U8 raw = 0;
    if (!suite || suite->GetComponentBypass(refs_.mixer, channelID, component, &raw) != MIRVASDK_Success)
        return false;
    bypass = raw != 0;
    return true;
}

void MackieHostBridge::SetComponentBypass(std::uint32_t channelID, std::uint32_t component, bool bypass)
{
    if (const auto* suite = Mixer())
        suite->SetComponentBypass(refs_.mixer, channelID, component, bypass ? 1 : 0);
}

void MackieHostBridge::ExecuteCommand(const std::string& commandData, const std::string& commandID)
{
    const MIRVASDK_ControlSurfaceHostCommandSuite1* suite = refs_.services ? refs_.services->command.get() : nullptr;
    if (!suite || !refs_.command)
        return;
    const mirvasdk::kit::InString data(commandData);
    const mirvasdk::kit::InString id(commandID);
    if (id.get())
        suite->ExecuteCommand(refs_.command, data.get(), id.get());
}

} // namespace zormackie

#include "RefMixer.h"

#include <algorithm>
#include <cmath>

namespace zorrefapp {

namespace {

// Names are cut to the length the plug-in asked for (0: no limit), by code points.
zorcore::UString Fit(const std::string& utf8, MIRVASDK_U32 maxLength)
{
    zorcore::UString text = zorcore::UTF8to16(utf8);
    if (maxLength == 0 || text.size() <= maxLength)
        return text;
    std::size_t cut = maxLength;
    if (cut > 0 && (text[cut - 1] & 0xFC00) == 0xD800)
        --cut;
    return text.substr(0, cut);
}

template <typename T>
MIRVASDK_Result Write(T* out, T value)
{
    if (!out)
        return MIRVASDK_BadParameter;
    *out = value;
    return MIRVASDK_Success;
}

} // namespace

MIRVASDK_Result RefMixer::SetClipMixerMode(MIRVASDK_U8 mode)
{
    clipMixerMode_ = mode ? 1 : 0;
    return MIRVASDK_Success;
}

MIRVASDK_Result RefMixer::GetClipMixerMode(MIRVASDK_U8* outMode) const
{
    return Write<MIRVASDK_U8>(outMode, clipMixerMode_);
}

MIRVASDK_Result RefMixer::GetChannelCount(MIRVASDK_U32* outCount) const
{
    return Write<MIRVASDK_U32>(outCount, model_.ChannelCount());
}

MIRVASDK_Result RefMixer::GetChannelIDForIndex(MIRVASDK_U32 index, MIRVASDK_U32* outChannelID) const
{
    MIRVASDK_U32 id = 0;
    if (!model_.ChannelIDForIndex(index, id))
        return MIRVASDK_BadParameter;
    return Write(outChannelID, id);
}

MIRVASDK_Result RefMixer::GetChannelIndexForID(MIRVASDK_U32 channelID, MIRVASDK_U32* outIndex) const
{
    MIRVASDK_U32 index = 0;
    if (!model_.IndexForChannelID(channelID, index))
        return MIRVASDK_BadParameter;
    return Write(outIndex, index);
}

MIRVASDK_Result RefMixer::GetMasterChannelID(MIRVASDK_U32* outChannelID) const
{
    return Write<MIRVASDK_U32>(outChannelID, ProjectModel::kMasterID);
}

MIRVASDK_Result RefMixer::SetChannelState(MIRVASDK_U32 channelID, MIRVASDK_U32 state, MIRVASDK_U8 value)
{
    if (state > static_cast<MIRVASDK_U32>(ChannelState::RecordArm))
        return MIRVASDK_BadParameter;
    return model_.SetState(channelID, static_cast<ChannelState>(state), value != 0) ? MIRVASDK_Success
                                                                                     : MIRVASDK_BadParameter;
}

MIRVASDK_Result RefMixer::GetChannelState(MIRVASDK_U32 channelID, MIRVASDK_U32 state, MIRVASDK_U8* outValue) const
{
    bool value = false;
    if (state > static_cast<MIRVASDK_U32>(ChannelState::RecordArm) ||
        !model_.GetState(channelID, static_cast<ChannelState>(state), value))
        return MIRVASDK_BadParameter;
    return Write<MIRVASDK_U8>(outValue, value ? 1 : 0);
}

MIRVASDK_Result RefMixer::GetChannelFlags(MIRVASDK_U32 channelID, MIRVASDK_U32* outFlags) const
{
    ChannelSnapshot channel;
    if (!Channel(channelID, channel))
        return MIRVASDK_BadParameter;
    MIRVASDK_U32 flags = kFlagAudio;
    if (channelID == ProjectModel::kMasterID)
        flags |= kFlagMaster;
    if (channel.numChannels == 2)
        flags |= kFlagStereo;
    return Write(outFlags, flags);
}

MIRVASDK_Result RefMixer::SetSelectedChannelID(MIRVASDK_U32 channelID)
{
    return model_.Select(channelID) ? MIRVASDK_Success : MIRVASDK_BadParameter;
}

MIRVASDK_Result RefMixer::SelectNextChannel()
{
    model_.SelectRelative(1);
    return MIRVASDK_Success;
}

MIRVASDK_Result RefMixer::SelectPreviousChannel()
{
    model_.SelectRelative(-1);
    return MIRVASDK_Success;
}

MIRVASDK_Result RefMixer::GetSelectedChannelID(MIRVASDK_U32* outChannelID) const
{
    return Write(outChannelID, model_.GetSelected());
}

MIRVASDK_Result RefMixer::HasComponent(MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U8* outHas) const
{
    ChannelSnapshot channel;
    if (!Channel(channelID, channel))
        return MIRVASDK_BadParameter;
    return Write<MIRVASDK_U8>(outHas, ProjectModel::HasComponent(channel, component) ? 1 : 0);
}

MIRVASDK_Result RefMixer::GetComponentName(MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U32 maxLength,
                                           zorcore::UString& outName) const
{
    ChannelSnapshot channel;
    if (!Component(channelID, component, channel))
        return MIRVASDK_BadParameter;
    outName = Fit(ProjectModel::ComponentName(channel, component), maxLength);
    return MIRVASDK_Success;
}

MIRVASDK_Result RefMixer::SetComponentBypass(MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U8 bypass)
{
    if (!model_.SetComponentBypass(channelID, component, bypass != 0))
        return MIRVASDK_BadParameter;
    return MIRVASDK_Success;
}

MIRVASDK_Result RefMixer::GetComponentBypass(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                             MIRVASDK_U8* outBypass) const
{
    ChannelSnapshot channel;
    bool bypass = false;
    if (!Component(channelID, component, channel) || !ProjectModel::ComponentBypass(channel, component, bypass))
        return MIRVASDK_BadParameter;
    return Write<MIRVASDK_U8>(outBypass, bypass ? 1 : 0);
}

MIRVASDK_Result RefMixer::GetComponentParameterCount(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                     MIRVASDK_U32* outCount) const
{
    ChannelSnapshot channel;
    if (!Component(channelID, component, channel))
        return MIRVASDK_BadParameter;
    return Write<MIRVASDK_U32>(outCount, ProjectModel::ParameterCount(component));
}

MIRVASDK_Result RefMixer::GetComponentParameterName(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                    MIRVASDK_U32 parameter, MIRVASDK_U32 maxLength,
                                                    zorcore::UString& outName) const
{
    ChannelSnapshot channel;
    if (!Parameter(channelID, component, parameter, channel))
        return MIRVASDK_BadParameter;
    outName = Fit(ProjectModel::ParameterName(component, parameter), maxLength);
    return MIRVASDK_Success;
}

MIRVASDK_Result RefMixer::GetComponentParameterDisplay(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                       MIRVASDK_U32 parameter, MIRVASDK_U32 maxLength,
                                                       zorcore::UString& outDisplay) const
{
    ChannelSnapshot channel;
    if (!Parameter(channelID, component, parameter, channel))
        return MIRVASDK_BadParameter;
    outDisplay = Fit(ProjectModel::ParameterDisplay(channel, component, parameter), maxLength);
    return MIRVASDK_Success;
}

MIRVASDK_Result RefMixer::SetComponentParameterValue(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                     MIRVASDK_U32 parameter, MIRVASDK_F32 value)
{
    if (!model_.SetParameter(channelID, component, parameter, value))
        return MIRVASDK_BadParameter;
    return MIRVASDK_Success;
}

MIRVASDK_Result RefMixer::GetComponentParameterValue(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                     MIRVASDK_U32 parameter, MIRVASDK_F32* outValue) const
{
    ChannelSnapshot channel;
    float value = 0;
    if (!Parameter(channelID, component, parameter, channel) ||
        !ProjectModel::ParameterValue(channel, component, parameter, value))
        return MIRVASDK_BadParameter;
    return Write(outValue, value);
}

// Touch and listen only matter to automation, which the simulation does not record.
MIRVASDK_Result RefMixer::ComponentParameterTouched(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                    MIRVASDK_U32 parameter, MIRVASDK_U8)
{
    ChannelSnapshot channel;
    return Parameter(channelID, component, parameter, channel) ? MIRVASDK_Success : MIRVASDK_BadParameter;
}

MIRVASDK_Result RefMixer::ListenToComponentParameterChanges(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                            MIRVASDK_U8)
{
    ChannelSnapshot channel;
    return Component(channelID, component, channel) ? MIRVASDK_Success : MIRVASDK_BadParameter;
}

MIRVASDK_Result RefMixer::SpinComponentParameterValue(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                      MIRVASDK_U32 parameter, MIRVASDK_F32 delta)
{
    ChannelSnapshot channel;
    float value = 0;
    if (!std::isfinite(delta) || !Parameter(channelID, component, parameter, channel) ||
        !ProjectModel::ParameterValue(channel, component, parameter, value))
        return MIRVASDK_BadParameter;
    model_.SetParameter(channelID, component, parameter, value + delta);
    return MIRVASDK_Success;
}

MIRVASDK_Result RefMixer::ShowComponentUI(MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U8 show)
{
    if (component != kEqComponent || !model_.SetEqShown(channelID, show != 0))
        return MIRVASDK_BadParameter;
    return MIRVASDK_Success;
}

MIRVASDK_Result RefMixer::IsComponentUIShown(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                             MIRVASDK_U8* outShown) const
{
    ChannelSnapshot channel;
    if (!Eq(channelID, component, channel))
        return MIRVASDK_BadParameter;
    return Write<MIRVASDK_U8>(outShown, channel.eqShown ? 1 : 0);
}

MIRVASDK_Result RefMixer::GetAutomationMode(MIRVASDK_U32 channelID, MIRVASDK_U32* outMode) const
{
    ChannelSnapshot channel;
    if (!Channel(channelID, channel))
        return MIRVASDK_BadParameter;
    return Write(outMode, channel.automationMode);
}

MIRVASDK_Result RefMixer::SetAutomationMode(MIRVASDK_U32 channelID, MIRVASDK_U32 mode)
{
    return model_.SetAutomationMode(channelID, mode) ? MIRVASDK_Success : MIRVASDK_BadParameter;
}

MIRVASDK_Result RefMixer::AddChannelOffset(MIRVASDK_I32 offset)
{
    // The application's own bank of visible channels; it never goes below 0 or past the end.
    MIRVASDK_I32 current = channelOffset_.load();
    const MIRVASDK_I32 next = static_cast<MIRVASDK_I32>(
        std::clamp<long long>(static_cast<long long>(current) + offset, 0, model_.ChannelCount() - 1));
    channelOffset_ = next;
    return MIRVASDK_Success;
}

MIRVASDK_Result RefMixer::SetChannelFader(MIRVASDK_U32 channelID, MIRVASDK_F32 value)
{
    return model_.SetFader(channelID, value) ? MIRVASDK_Success : MIRVASDK_BadParameter;
}

MIRVASDK_Result RefMixer::GetChannelFader(MIRVASDK_U32 channelID, MIRVASDK_F32* outValue) const
{
    ChannelSnapshot channel;
    if (!Channel(channelID, channel))
        return MIRVASDK_BadParameter;
    return Write(outValue, channel.fader);
}

MIRVASDK_Result RefMixer::GetChannelPanType(MIRVASDK_U32 channelID, MIRVASDK_U32* outPanType) const
{
    ChannelSnapshot channel;
    if (!Channel(channelID, channel))
        return MIRVASDK_BadParameter;
    return Write(outPanType, channel.panType);
}

MIRVASDK_Result RefMixer::GetChannelNumChannels(MIRVASDK_U32 channelID, MIRVASDK_U32* outCount) const
{
    ChannelSnapshot channel;
    if (!Channel(channelID, channel))
        return MIRVASDK_BadParameter;
    return Write(outCount, channel.numChannels);
}

MIRVASDK_Result RefMixer::GetChannelMeterValues(MIRVASDK_U32 channelID, MIRVASDK_U32 count,
                                                MIRVASDK_F32* outValues) const
{
    return model_.GetMeters(channelID, count, outValues) ? MIRVASDK_Success : MIRVASDK_BadParameter;
}

MIRVASDK_Result RefMixer::GetChannelName(MIRVASDK_U32 channelID, MIRVASDK_U32 maxLength,
                                         zorcore::UString& outName) const
{
    ChannelSnapshot channel;
    if (!Channel(channelID, channel))
        return MIRVASDK_BadParameter;
    outName = Fit(channel.name, maxLength);
    return MIRVASDK_Success;
}

MIRVASDK_Result RefMixer::SetTrackControlsMode(MIRVASDK_U32 mode)
{
    trackControlsMode_ = mode;
    return MIRVASDK_Success;
}

MIRVASDK_Result RefMixer::GetTrackControlsMode(MIRVASDK_U32* outMode) const
{
    return Write<MIRVASDK_U32>(outMode, trackControlsMode_);
}

} // namespace zorrefapp

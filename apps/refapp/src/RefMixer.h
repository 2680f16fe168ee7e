#pragma once

#include "ProjectModel.h"

#include <zorcontrolsurfacehost/ControlSurfaceHostMixerBase.h>

#include <atomic>

namespace zorrefapp {

// The project's mixer as plug-ins work it: the channels and the master, each with its
// components (the channel EQ, pan and, but for the master, two sends; RefAppProfile.h).
// Runs on the plug-in's thread; the model takes the lock.
class RefMixer : public zorcontrolsurfacehost::ControlSurfaceHostMixerBase {
public:
    static constexpr MIRVASDK_U32 kEqComponent = ZORREFAPP_COMPONENT_EQ;
    // GetChannelFlags bits.
    static constexpr MIRVASDK_U32 kFlagAudio = ZORREFAPP_CHANNEL_FLAG_AUDIO;
    static constexpr MIRVASDK_U32 kFlagMaster = ZORREFAPP_CHANNEL_FLAG_MASTER;
    static constexpr MIRVASDK_U32 kFlagStereo = ZORREFAPP_CHANNEL_FLAG_STEREO;

    explicit RefMixer(ProjectModel& model) : model_(model) {}

    MIRVASDK_Result SetClipMixerMode(MIRVASDK_U8 mode) override;
    MIRVASDK_Result GetClipMixerMode(MIRVASDK_U8* outMode) const override;
    MIRVASDK_Result GetChannelCount(MIRVASDK_U32* outCount) const override;
    MIRVASDK_Result GetChannelIDForIndex(MIRVASDK_U32 index, MIRVASDK_U32* outChannelID) const override;
    MIRVASDK_Result GetChannelIndexForID(MIRVASDK_U32 channelID, MIRVASDK_U32* outIndex) const override;
    MIRVASDK_Result GetMasterChannelID(MIRVASDK_U32* outChannelID) const override;
    MIRVASDK_Result SetChannelState(MIRVASDK_U32 channelID, MIRVASDK_U32 state, MIRVASDK_U8 value) override;
    MIRVASDK_Result GetChannelState(MIRVASDK_U32 channelID, MIRVASDK_U32 state, MIRVASDK_U8* outValue) const override;
    MIRVASDK_Result GetChannelFlags(MIRVASDK_U32 channelID, MIRVASDK_U32* outFlags) const override;
    MIRVASDK_Result SetSelectedChannelID(MIRVASDK_U32 channelID) override;
    MIRVASDK_Result SelectNextChannel() override;
    MIRVASDK_Result SelectPreviousChannel() override;
    MIRVASDK_Result GetSelectedChannelID(MIRVASDK_U32* outChannelID) const override;
    MIRVASDK_Result HasComponent(MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U8* outHas) const override;
    MIRVASDK_Result GetComponentName(MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U32 maxLength,
                                     zorcore::UString& outName) const override;
    MIRVASDK_Result SetComponentBypass(MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U8 bypass) override;
    MIRVASDK_Result GetComponentBypass(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                       MIRVASDK_U8* outBypass) const override;
    MIRVASDK_Result GetComponentParameterCount(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                               MIRVASDK_U32* outCount) const override;
    MIRVASDK_Result GetComponentParameterName(MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U32 parameter,
                                              MIRVASDK_U32 maxLength, zorcore::UString& outName) const override;
    MIRVASDK_Result GetComponentParameterDisplay(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                 MIRVASDK_U32 parameter, MIRVASDK_U32 maxLength,
                                                 zorcore::UString& outDisplay) const override;
    MIRVASDK_Result SetComponentParameterValue(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                               MIRVASDK_U32 parameter, MIRVASDK_F32 value) override;
    MIRVASDK_Result GetComponentParameterValue(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                               MIRVASDK_U32 parameter, MIRVASDK_F32* outValue) const override;
    MIRVASDK_Result ComponentParameterTouched(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                              MIRVASDK_U32 parameter, MIRVASDK_U8 touched) override;
    MIRVASDK_Result ListenToComponentParameterChanges(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                      MIRVASDK_U8 listen) override;
    MIRVASDK_Result SpinComponentParameterValue(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                MIRVASDK_U32 parameter, MIRVASDK_F32 delta) override;
    MIRVASDK_Result ShowComponentUI(MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U8 show) override;
    MIRVASDK_Result IsComponentUIShown(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                       MIRVASDK_U8* outShown) const override;
    MIRVASDK_Result GetAutomationMode(MIRVASDK_U32 channelID, MIRVASDK_U32* outMode) const override;
    MIRVASDK_Result SetAutomationMode(MIRVASDK_U32 channelID, MIRVASDK_U32 mode) override;
    MIRVASDK_Result AddChannelOffset(MIRVASDK_I32 offset) override;
    MIRVASDK_Result SetChannelFader(MIRVASDK_U32 channelID, MIRVASDK_F32 value) override;
    MIRVASDK_Result GetChannelFader(MIRVASDK_U32 channelID, MIRVASDK_F32* outValue) const override;
    MIRVASDK_Result GetChannelPanType(MIRVASDK_U32 channelID, MIRVASDK_U32* outPanType) const override;
    MIRVASDK_Result GetChannelNumChannels(MIRVASDK_U32 channelID, MIRVASDK_U32* outCount) const override;
    MIRVASDK_Result GetChannelMeterValues(MIRVASDK_U32 channelID, MIRVASDK_U32 count,
                                          MIRVASDK_F32* outValues) const override;
    MIRVASDK_Result GetChannelName(MIRVASDK_U32 channelID, MIRVASDK_U32 maxLength,
                                   zorcore::UString& outName) const override;
    MIRVASDK_Result SetTrackControlsMode(MIRVASDK_U32 mode) override;
    MIRVASDK_Result GetTrackControlsMode(MIRVASDK_U32* outMode) const override;

private:
    bool Channel(MIRVASDK_U32 channelID, ChannelSnapshot& out) const { return model_.GetChannel(channelID, out); }
    bool Eq(MIRVASDK_U32 channelID, MIRVASDK_U32 component, ChannelSnapshot& out) const
    {
        return component == kEqComponent && Channel(channelID, out);
    }
    // The channel, when it has this component (and parameter).
    bool Component(MIRVASDK_U32 channelID, MIRVASDK_U32 component, ChannelSnapshot& out) const
    {
        return Channel(channelID, out) && ProjectModel::HasComponent(out, component);
    }
    bool Parameter(MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U32 parameter,
                   ChannelSnapshot& out) const
    {
        return Component(channelID, component, out) && parameter < ProjectModel::ParameterCount(component);
    }

    ProjectModel& model_;
    std::atomic<MIRVASDK_U8> clipMixerMode_{0};
    std::atomic<MIRVASDK_U32> trackControlsMode_{0};
    std::atomic<MIRVASDK_I32> channelOffset_{0};
};

} // namespace zorrefapp

#pragma once

#include <zorcontrolsurfacehost/Export.h>

#include <mirvasdk/MIRVASDK_ControlSurfaceHostSuites.h>
#include <zorcore/UString.h>

namespace zorcontrolsurfacehost {

// The application's mixer, as plug-ins work it through "MIRVASDK ControlSurfaceHost Mixer
// Suite". The suite's order differs from the order here; each entry reaches the method of
// its own name. Unoverridden methods answer MIRVASDK_Unimplemented and write nothing.
// Threads: every method, from any thread, concurrently (ControlSurfaceHostBase says how);
// the const ones are queries and change nothing, the others change the mixer and must not
// wait for the owning thread.
class ZORCSH_API ControlSurfaceHostMixerBase {
public:
    ControlSurfaceHostMixerBase() = default;
    ControlSurfaceHostMixerBase(const ControlSurfaceHostMixerBase&) = default;
    ControlSurfaceHostMixerBase& operator=(const ControlSurfaceHostMixerBase&) = default;
    virtual ~ControlSurfaceHostMixerBase();

    virtual MIRVASDK_Result SetClipMixerMode(MIRVASDK_U8 mode);
    virtual MIRVASDK_Result GetClipMixerMode(MIRVASDK_U8* outMode) const;
    virtual MIRVASDK_Result GetChannelCount(MIRVASDK_U32* outCount) const;
    virtual MIRVASDK_Result GetChannelIDForIndex(MIRVASDK_U32 index, MIRVASDK_U32* outChannelID) const;
    virtual MIRVASDK_Result GetChannelIndexForID(MIRVASDK_U32 channelID, MIRVASDK_U32* outIndex) const;
    virtual MIRVASDK_Result GetMasterChannelID(MIRVASDK_U32* outChannelID) const;
    virtual MIRVASDK_Result SetChannelState(MIRVASDK_U32 channelID, MIRVASDK_U32 state, MIRVASDK_U8 value);
    virtual MIRVASDK_Result GetChannelState(MIRVASDK_U32 channelID, MIRVASDK_U32 state, MIRVASDK_U8* outValue) const;
    virtual MIRVASDK_Result GetChannelFlags(MIRVASDK_U32 channelID, MIRVASDK_U32* outFlags) const;
    virtual MIRVASDK_Result SetSelectedChannelID(MIRVASDK_U32 channelID);
    virtual MIRVASDK_Result SelectNextChannel();
    virtual MIRVASDK_Result SelectPreviousChannel();
    virtual MIRVASDK_Result GetSelectedChannelID(MIRVASDK_U32* outChannelID) const;
    virtual MIRVASDK_Result HasComponent(MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U8* outHas) const;
    virtual MIRVASDK_Result GetComponentName(MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U32 maxLength,
                                             zorcore::UString& outName) const;
    virtual MIRVASDK_Result SetComponentBypass(MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U8 bypass);
    virtual MIRVASDK_Result GetComponentBypass(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                               MIRVASDK_U8* outBypass) const;
    virtual MIRVASDK_Result GetComponentParameterCount(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                       MIRVASDK_U32* outCount) const;
    virtual MIRVASDK_Result GetComponentParameterName(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                      MIRVASDK_U32 parameter, MIRVASDK_U32 maxLength,
                                                      zorcore::UString& outName) const;
    virtual MIRVASDK_Result GetComponentParameterDisplay(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                         MIRVASDK_U32 parameter, MIRVASDK_U32 maxLength,
                                                         zorcore::UString& outDisplay) const;
    virtual MIRVASDK_Result SetComponentParameterValue(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                       MIRVASDK_U32 parameter, MIRVASDK_F32 value);
    virtual MIRVASDK_Result GetComponentParameterValue(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                       MIRVASDK_U32 parameter, MIRVASDK_F32* outValue) const;
    virtual MIRVASDK_Result ComponentParameterTouched(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                      MIRVASDK_U32 parameter, MIRVASDK_U8 touched);
    virtual MIRVASDK_Result ListenToComponentParameterChanges(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                              MIRVASDK_U8 listen);
    virtual MIRVASDK_Result SpinComponentParameterValue(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                                        MIRVASDK_U32 parameter, MIRVASDK_F32 delta);
    // A window belongs to the owning thread: hand showing it there, do not wait for it.
    virtual MIRVASDK_Result ShowComponentUI(MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U8 show);
    virtual MIRVASDK_Result IsComponentUIShown(MIRVASDK_U32 channelID, MIRVASDK_U32 component,
                                               MIRVASDK_U8* outShown) const;
    virtual MIRVASDK_Result GetAutomationMode(MIRVASDK_U32 channelID, MIRVASDK_U32* outMode) const;
    virtual MIRVASDK_Result SetAutomationMode(MIRVASDK_U32 channelID, MIRVASDK_U32 mode);
    virtual MIRVASDK_Result AddChannelOffset(MIRVASDK_I32 offset);
    virtual MIRVASDK_Result SetChannelFader(MIRVASDK_U32 channelID, MIRVASDK_F32 value);
    virtual MIRVASDK_Result GetChannelFader(MIRVASDK_U32 channelID, MIRVASDK_F32* outValue) const;
    virtual MIRVASDK_Result GetChannelPanType(MIRVASDK_U32 channelID, MIRVASDK_U32* outPanType) const;
    virtual MIRVASDK_Result GetChannelNumChannels(MIRVASDK_U32 channelID, MIRVASDK_U32* outCount) const;
    // Polled for many strips at a surface's meter rhythm, from its device thread or a tick:
    // keep it to copying values out.
    virtual MIRVASDK_Result GetChannelMeterValues(MIRVASDK_U32 channelID, MIRVASDK_U32 count,
                                                  MIRVASDK_F32* outValues) const;
    virtual MIRVASDK_Result GetChannelName(MIRVASDK_U32 channelID, MIRVASDK_U32 maxLength,
                                           zorcore::UString& outName) const;
    virtual MIRVASDK_Result SetTrackControlsMode(MIRVASDK_U32 mode);
    virtual MIRVASDK_Result GetTrackControlsMode(MIRVASDK_U32* outMode) const;

    // The reference plug-ins pass back; write it in the host object's GetMixerRef.
    MIRVASDK_ControlSurfaceHostMixer* GetControlSurfaceHostMixerRef();

    // Publishes the suite (versions 1 and 1); call once after the broker is bound.
    static void RegisterSuite();
};

} // namespace zorcontrolsurfacehost

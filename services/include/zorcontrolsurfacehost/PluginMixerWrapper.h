#pragma once

#include <zorcontrolsurfacehost/Export.h>
#include <zorcontrolsurfacehost/PluginWrapperContext.h>

#include <mirvasdk/MIRVASDK_ControlSurfaceSuites.h>

namespace zorcontrolsurfacehost {

// Tells a device about mixer changes through its "MIRVASDK ControlSurface Mixer Suite".
// A copyable value that owns nothing. Notifications on an empty wrapper are dropped, and
// the plug-in's answers to them are not reported.
// Threads: see PluginWrapperContext.
class ZORCSH_API PluginMixerWrapper
    : public PluginWrapperContext<MIRVASDK_ControlSurfaceMixer, MIRVASDK_ControlSurfaceMixerSuite1> {
public:
    PluginMixerWrapper() = default;
    using PluginWrapperContext::PluginWrapperContext;
    PluginMixerWrapper(const PluginMixerWrapper&) = default;
    PluginMixerWrapper& operator=(const PluginMixerWrapper&) = default;
    virtual ~PluginMixerWrapper();

    // 0 when empty or when the plug-in fails.
    MIRVASDK_U32 GetMaxChannelStripCount() const;
    void ChannelConfigChanged(MIRVASDK_U32 channelID, MIRVASDK_U32 what);
    void SelectionChanged();
    void SetChannelState(MIRVASDK_U32 channelID, MIRVASDK_U32 state, bool value);
    void SetAutomationMode(MIRVASDK_U32 channelID, MIRVASDK_U32 mode);
    void SetChannelOffset(MIRVASDK_U32 offset);
    void SetChannelCount(MIRVASDK_U32 count);
    void SetRudeSoloState(bool state);
    void SetComponentBypass(MIRVASDK_U32 channelID, MIRVASDK_U32 component, bool bypass);
    void SetComponentParameter(MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U32 parameter,
                               MIRVASDK_F32 value);
};

} // namespace zorcontrolsurfacehost

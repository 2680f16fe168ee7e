#pragma once

#include <zorcontrolsurfacehost/Export.h>
#include <zorcontrolsurfacehost/PluginWrapperContext.h>

#include <mirvasdk/MIRVASDK_ControlSurfaceSuites.h>
#include <zorcore/UString.h>

namespace zorcontrolsurfacehost {

// Tells a device about transport changes through its "MIRVASDK ControlSurface Transport
// Suite". A copyable value that owns nothing: empty it (SetContext with nulls) before the
// plug-in is unloaded. On an empty wrapper every call answers MIRVASDK_BadParameter.
// Threads: see PluginWrapperContext.
class ZORCSH_API PluginTransportWrapper
    : public PluginWrapperContext<MIRVASDK_ControlSurfaceTransport, MIRVASDK_ControlSurfaceTransportSuite1> {
public:
    PluginTransportWrapper() = default;
    using PluginWrapperContext::PluginWrapperContext;
    PluginTransportWrapper(const PluginTransportWrapper&) = default;
    PluginTransportWrapper& operator=(const PluginTransportWrapper&) = default;
    virtual ~PluginTransportWrapper();

    // Each returns the plug-in's result unchanged.
    MIRVASDK_Result SetStopState(bool state);
    MIRVASDK_Result SetPlayState(bool state);
    MIRVASDK_Result SetRecordState(bool state);
    MIRVASDK_Result SetRewindState(bool state);
    MIRVASDK_Result SetForwardState(bool state);
    MIRVASDK_Result SetCycleState(bool state);
    MIRVASDK_Result SetPauseState(bool state);
    // The text's handle lives only for the call: the plug-in copies the text out.
    MIRVASDK_Result SetTimeDisplay(MIRVASDK_U32 kind, const zorcore::UString& text);
};

} // namespace zorcontrolsurfacehost

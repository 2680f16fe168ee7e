#pragma once

#include <zorcontrolsurfacehost/Export.h>
#include <zorcontrolsurfacehost/PluginWrapperContext.h>

#include <mirvasdk/MIRVASDK_ControlSurfaceSuites.h>

namespace zorcontrolsurfacehost {

// Tells a device about marker changes through its "MIRVASDK ControlSurface Marker Suite".
// A copyable value that owns nothing; an empty wrapper drops the calls, and the plug-in's
// answers are not reported.
// Threads: see PluginWrapperContext.
class ZORCSH_API PluginMarkerWrapper
    : public PluginWrapperContext<MIRVASDK_ControlSurfaceMarker, MIRVASDK_ControlSurfaceMarkerSuite1> {
public:
    PluginMarkerWrapper() = default;
    using PluginWrapperContext::PluginWrapperContext;
    PluginMarkerWrapper(const PluginMarkerWrapper&) = default;
    PluginMarkerWrapper& operator=(const PluginMarkerWrapper&) = default;
    virtual ~PluginMarkerWrapper();

    void MarkerChanged(MIRVASDK_U32 index);
    void RebuildMarkers();
};

} // namespace zorcontrolsurfacehost

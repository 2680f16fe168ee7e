#pragma once

#include <zorcontrolsurfacehost/Export.h>

#include <mirvasdk/MIRVASDK_ControlSurfaceSuites.h>

namespace zorcontrolsurfacehost {

// Tells a device about marker changes through its "MIRVASDK ControlSurface Marker Suite".
// A copyable value that owns nothing; an empty wrapper drops the calls, and the plug-in's
// answers are not reported.
class ZORCSH_API PluginMarkerWrapper {
public:
    PluginMarkerWrapper() = default;
    PluginMarkerWrapper(MIRVASDK_ControlSurfaceMarker* objectRef, const MIRVASDK_ControlSurfaceMarkerSuite1* suite);
    PluginMarkerWrapper(const PluginMarkerWrapper&) = default;
    PluginMarkerWrapper& operator=(const PluginMarkerWrapper&) = default;
    virtual ~PluginMarkerWrapper();

    void SetContext(MIRVASDK_ControlSurfaceMarker* objectRef, const MIRVASDK_ControlSurfaceMarkerSuite1* suite);

    void MarkerChanged(MIRVASDK_U32 index);
    void RebuildMarkers();

private:
    MIRVASDK_ControlSurfaceMarker* objectRef = nullptr;
    const MIRVASDK_ControlSurfaceMarkerSuite1* suite = nullptr;
};

} // namespace zorcontrolsurfacehost

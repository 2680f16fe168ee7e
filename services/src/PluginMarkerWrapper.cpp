#include <zorcontrolsurfacehost/PluginMarkerWrapper.h>

namespace zorcontrolsurfacehost {

PluginMarkerWrapper::PluginMarkerWrapper(MIRVASDK_ControlSurfaceMarker* objectRef_,
                                         const MIRVASDK_ControlSurfaceMarkerSuite1* suite_)
    : objectRef(objectRef_), suite(suite_)
{
}

PluginMarkerWrapper::~PluginMarkerWrapper() = default;

void PluginMarkerWrapper::SetContext(MIRVASDK_ControlSurfaceMarker* objectRef_,
                                     const MIRVASDK_ControlSurfaceMarkerSuite1* suite_)
{
    objectRef = objectRef_;
    suite = suite_;
}

void PluginMarkerWrapper::MarkerChanged(MIRVASDK_U32 index)
{
    if (objectRef)
        (void)suite->MarkerChanged(objectRef, index);
}

void PluginMarkerWrapper::RebuildMarkers()
{
    if (objectRef)
        (void)suite->RebuildMarkers(objectRef);
}

} // namespace zorcontrolsurfacehost

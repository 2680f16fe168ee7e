#include <zorcontrolsurfacehost/PluginMarkerWrapper.h>

namespace zorcontrolsurfacehost {

PluginMarkerWrapper::~PluginMarkerWrapper() = default;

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

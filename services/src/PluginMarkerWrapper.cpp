/*
 * Forwards marker changes to the plug-in's suite; without a plug-in object the calls do nothing,
 * and the plug-in's results are dropped.
 */
#include <zorcontrolsurfacehost/PluginMarkerWrapper.h>

namespace zorcontrolsurfacehost {

PluginMarkerWrapper::~PluginMarkerWrapper() = default;

void PluginMarkerWrapper::MarkerChanged(MIRVASDK_U32 index)
{
    if (objectRef_)
        (void)suite_->MarkerChanged(objectRef_, index);
}

void PluginMarkerWrapper::RebuildMarkers()
{
    if (objectRef_)
        (void)suite_->RebuildMarkers(objectRef_);
}

} // namespace zorcontrolsurfacehost

#pragma once

#include <zorcontrolsurfacehost/Export.h>

#include <mirvasdk/MIRVASDK_ControlSurfaceHostSuites.h>
#include <zorcore/UString.h>

namespace zorcontrolsurfacehost {

// The application's markers, as plug-ins use them through "MIRVASDK ControlSurfaceHost
// Marker Suite". Unoverridden methods answer MIRVASDK_Unimplemented and write nothing.
// Threads: every method, from any thread, concurrently (ControlSurfaceHostBase says how);
// the const ones are queries and change nothing, GotoMarker moves the transport and must not
// wait for the owning thread.
class ZORCSH_API ControlSurfaceHostMarkerBase {
public:
    ControlSurfaceHostMarkerBase() = default;
    ControlSurfaceHostMarkerBase(const ControlSurfaceHostMarkerBase&) = default;
    ControlSurfaceHostMarkerBase& operator=(const ControlSurfaceHostMarkerBase&) = default;
    virtual ~ControlSurfaceHostMarkerBase();

    virtual MIRVASDK_Result GetMarkerCount(MIRVASDK_U32* outCount) const;
    virtual MIRVASDK_Result GetMarkerName(MIRVASDK_U32 index, MIRVASDK_U32 maxLength,
                                          zorcore::UString& outName) const;
    virtual MIRVASDK_Result GotoMarker(MIRVASDK_U32 index);

    // The reference plug-ins pass back; write it in the host object's GetMarkerRef.
    MIRVASDK_ControlSurfaceHostMarker* GetControlSurfaceHostMarkerRef();

    // Publishes the suite (versions 1 and 1); call once after the broker is bound.
    static void RegisterSuite();
};

} // namespace zorcontrolsurfacehost

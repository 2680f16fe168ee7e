/*
 * Registers the host's five suites, which are the general, transport, mixer, command and marker
 * ones, through a single call. A further suite needs its own line in RegisterHostSuites, or this
 * call will not register it.
 */
#include <zorcontrolsurfacehost/HostSuites.h>

#include <zorcontrolsurfacehost/ControlSurfaceHostBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostCommandBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMarkerBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMixerBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>

namespace zorcontrolsurfacehost {

void RegisterHostSuites()
{
    ControlSurfaceHostBase::RegisterSuite();
    ControlSurfaceHostTransportBase::RegisterSuite();
    ControlSurfaceHostMixerBase::RegisterSuite();
    ControlSurfaceHostCommandBase::RegisterSuite();
    ControlSurfaceHostMarkerBase::RegisterSuite();
}

} // namespace zorcontrolsurfacehost

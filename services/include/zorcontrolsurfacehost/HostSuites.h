#pragma once

#include <zorcontrolsurfacehost/Export.h>

namespace zorcontrolsurfacehost {

// Publishes the five host suites (host, transport, mixer, command, marker) on the bound
// broker: the one call an application makes after ControlSurfacePluginHost::Initialize and
// before LoadSettings. Each class's own RegisterSuite stays for an application that publishes
// only some. Main thread, once; never unregistered.
ZORCSH_API void RegisterHostSuites();

} // namespace zorcontrolsurfacehost

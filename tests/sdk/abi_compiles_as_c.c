/* Every ABI header on its own, compiled as C11 (each must be self-contained). */
#include <mirvasdk/MIRVASDK_ControlSurfaceSuites.h>
#include <mirvasdk/MIRVASDK_ControlSurfaceHostSuites.h>
#include <mirvasdk/MIRVASDK_StringSuite.h>
#include <mirvasdk/MIRVASDK_PluginModule.h>
#include <mirvasdk/MIRVASDK_Types.h>
#include <pkbroker/PKSuites.h>

MIRVASDK_STATIC_ASSERT(sizeof(MIRVASDK_ControlSurfacePluginFuncs) == 5 * sizeof(void (*)(void)), "40 bytes");

/* The declared EntryPoint is exactly what the host calls through. */
MIRVASDK_STATIC_ASSERT(_Generic(&EntryPoint, MIRVASDK_EntryPointFunc: 1, default: 0), "EntryPoint's type");

/* The whole control-surface plug-in ABI. */
#ifndef MIRVASDK_H
#define MIRVASDK_H

#include <mirvasdk/MIRVASDK_Types.h>
#include <mirvasdk/MIRVASDK_PluginModule.h>
#include <mirvasdk/MIRVASDK_StringSuite.h>
#include <mirvasdk/MIRVASDK_ControlSurfaceHostSuites.h>
#include <mirvasdk/MIRVASDK_ControlSurfaceSuites.h>

#endif

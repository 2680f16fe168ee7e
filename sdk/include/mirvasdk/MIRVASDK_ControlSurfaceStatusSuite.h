/*
 * "MIRVASDK ControlSurface Status Suite": an optional plug-in suite through which a device
 * tells the user something about itself that no other entry carries (for example why a
 * network client is not served). A plug-in that has nothing to say leaves it out of its
 * suite list; the host then shows nothing. Nothing else depends on it: a host that does not
 * know the suite never asks for it.
 *
 * Publishing: the plug-in adds it to its own suite list (the one GetSuiteList returns), under
 * kMIRVASDK_ControlSurfaceStatusSuite with versions MIRVASDK_SuiteVersionMajor and
 * MIRVASDK_SuiteVersionMinor, like its other suites. The host acquires it by name right
 * after the six required ones, and keeps the acquisition for as long as the module is loaded
 * (as it does the mixer, transport, marker and command suites). A later version of this
 * suite is a new table under a new version constant; version 1 keeps its one entry.
 *
 * Threads: every entry on the host's main thread (the plug-in registry's), one call at a
 * time, while the plug-in is loaded, connected or not. The plug-in may build the text from
 * state its own threads change; it guards that state itself.
 *
 * Strings: as in MIRVASDK_ControlSurfaceSuites.h. An out handle is registered by the plug-in
 * (AllocateFromUTF8/16 of "MIRVASDK StringSuite") only when it returns 0; the host then takes
 * the text and disposes the handle.
 */
#ifndef MIRVASDK_CONTROLSURFACESTATUSSUITE_H
#define MIRVASDK_CONTROLSURFACESTATUSSUITE_H

#include <mirvasdk/MIRVASDK_Types.h>

MIRVASDK_EXTERN_C_BEGIN

#define kMIRVASDK_ControlSurfaceStatusSuite "MIRVASDK ControlSurface Status Suite"
#define kMIRVASDK_ControlSurfaceStatusSuiteVersion1 1

typedef struct MIRVASDK_ControlSurfaceStatusSuite1 {
    /* 1. (may be null) Out handle: a short status text, one line, that the host may show
     *    beside the device's name ("refused 12 packets from 2 clients"). Keep it short (the
     *    host may cut it to 200 characters) and free of line breaks (the host shows them as
     *    spaces). An empty text, a null entry or a result other than 0 all mean: nothing to
     *    say now. The host asks whenever it shows the device, as often as a few times a
     *    second: answer from what the plug-in already knows, without waiting for a device. */
    MIRVASDK_Result (*GetStatusText)(MIRVASDK_ControlSurfacePluginInstance* instance, MIRVASDK_String* outText);
} MIRVASDK_ControlSurfaceStatusSuite1;

MIRVASDK_STATIC_ASSERT(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfaceStatusSuite1) == 1, "status suite: 1");

MIRVASDK_EXTERN_C_END

#endif

/*
 * The whole control-surface plug-in ABI: include this one header. It reaches every other
 * header of the ABI, the broker's plug-in side <pkbroker/PKSuites.h> included; an installed
 * SDK keeps mirvasdk/ and pkbroker/ side by side under one include folder. Plain C11;
 * compiles unchanged as C++.
 *
 * What a module does, in order:
 *  - exports EntryPoint (MIRVASDK_PluginModule.h); there it acquires "PK Suites Suite"
 *    (PKAcquireSuitesSuite) and the host suites it needs (PK_ACQUIRE_SUITE with a null
 *    list), allocates its suite list once, adds its six suites and fills the function table;
 *  - answers the host through its suites (MIRVASDK_ControlSurfaceSuites.h), and may add the
 *    optional status suite (MIRVASDK_ControlSurfaceStatusSuite.h) for a line the host shows;
 *  - drives the application through the host suites (MIRVASDK_ControlSurfaceHostSuites.h)
 *    and exchanges text as string handles (MIRVASDK_StringSuite.h, ownership rules in
 *    MIRVASDK_Types.h).
 *
 * Threads, at a glance (each header says it per entry):
 *  - EntryPoint and the module function table: the host's main thread.
 *  - "MIRVASDK ControlSurfacePlugin Suite": the host's main thread.
 *  - The other five plug-in suites: the thread on which the application calls its wrappers
 *    or ticks (its profile header says which); the host library adds no thread of its own
 *    except the worker tick OnControlSurfaceUpdateTimer.
 *  - Host suites and the string suite: any thread the plug-in calls from (its own device
 *    thread included); the entry runs on that thread, inside the call.
 *
 * The numbers the ABI leaves to the application (channel identifiers, state selectors,
 * flags, pan types, modes, component numbers, time-display kinds, Navigate and JogDial
 * arguments, the meaning of GetCommand's texts, maxLength's unit) are in the application's
 * profile header, for the reference application <zorrefapp/RefAppProfile.h>.
 */
#ifndef MIRVASDK_H
#define MIRVASDK_H

#include <pkbroker/PKSuites.h>

#include <mirvasdk/MIRVASDK_Types.h>
#include <mirvasdk/MIRVASDK_PluginModule.h>
#include <mirvasdk/MIRVASDK_StringSuite.h>
#include <mirvasdk/MIRVASDK_ControlSurfaceHostSuites.h>
#include <mirvasdk/MIRVASDK_ControlSurfaceSuites.h>
#include <mirvasdk/MIRVASDK_ControlSurfaceStatusSuite.h>

#endif

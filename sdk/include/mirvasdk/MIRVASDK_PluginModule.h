/*
 * The module interface: what a plug-in module (a shared library named *.mcsrf) exports, and
 * how the host drives it through its life.
 *
 * Threads: EntryPoint and every entry of MIRVASDK_ControlSurfacePluginFuncs are called on
 * the host's main thread (the thread that drives the plug-in registry), one at a time.
 *
 * Life of a module in the process:
 *  1. The host checks that the file is a shared object it can map, maps it (dlopen), calls
 *     EntryPoint, then Startup, CreateInstance and GetSuiteList, and acquires the module's
 *     six suites from its suite list.
 *  2. Unloading releases two of those suites ("MIRVASDK ControlSurface Suite", then
 *     "MIRVASDK ControlSurfacePlugin Suite"), calls DeleteInstance and then Shutdown.
 *  3. The module is never unmapped. A later load of the same path maps the same copy again
 *     and calls EntryPoint again: static data keeps what the previous run left in it, and
 *     EntryPoint, Startup and Shutdown may each run many times in one process. When a load
 *     fails after Startup (CreateInstance or GetSuiteList refused, a required entry
 *     missing), Shutdown is not called before the next EntryPoint.
 *
 * Suite list rule: allocate the suite list once per process (on the first EntryPoint, kept
 * in a static), return the same list from every GetSuiteList, and never free it. The host
 * leaves four of the six acquisitions outstanding at every unload, so FreeSuiteList from
 * Shutdown would only return PK_SuiteListInUse; the list lives until the process ends.
 */
#ifndef MIRVASDK_PLUGINMODULE_H
#define MIRVASDK_PLUGINMODULE_H

#include <mirvasdk/MIRVASDK_Types.h>
#include <pkbroker/PKSuites.h>

MIRVASDK_EXTERN_C_BEGIN

/*
 * The table a module fills in from its entry function. The host zeroes it before
 * EntryPoint and reads it only after EntryPoint returned 0.
 */
typedef struct MIRVASDK_ControlSurfacePluginFuncs {
    /* 1. (may be null) Called once right after EntryPoint returned 0, before CreateInstance.
     *    The host ignores the result: a failing Startup does not stop the load. */
    MIRVASDK_Result (*Startup)(void);
    /* 2. (may be null) Called last when a loaded module is unloaded, after DeleteInstance.
     *    The host ignores the result. Leave the module ready for another EntryPoint. */
    MIRVASDK_Result (*Shutdown)(void);
    /* 3. Required. Makes the plug-in instance; must return 0 and write a non-null instance,
     *    else the load stops (DeleteInstance is not called). The instance is the plug-in's. */
    MIRVASDK_Result (*CreateInstance)(MIRVASDK_ControlSurfacePluginInstance** outInstance);
    /* 4. Required. Ends an instance made by CreateInstance; called once per instance. The
     *    result is ignored. */
    MIRVASDK_Result (*DeleteInstance)(MIRVASDK_ControlSurfacePluginInstance* instance);
    /* 5. Required in practice: a module that leaves it null, returns non-zero or writes a
     *    null list is not loaded (its instance is deleted at once). The module's own suite
     *    list (from "PK Suites Suite" AllocateSuiteList), holding its six suites; it stays
     *    the module's (see the suite list rule above). */
    MIRVASDK_Result (*GetSuiteList)(PKSuiteList** outSuiteList);
} MIRVASDK_ControlSurfacePluginFuncs;

MIRVASDK_STATIC_ASSERT(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfacePluginFuncs) == 5,
                       "the module function table has five entries");

#define MIRVASDK_EntryPointName "EntryPoint"
#define MIRVASDK_ModuleExtension ".mcsrf"
#define MIRVASDK_ModuleInterfaceMajor 1
#define MIRVASDK_ModuleInterfaceMinor 0

/* Every suite on this interface is published and acquired with these two versions. */
#define MIRVASDK_SuiteVersionMajor 1
#define MIRVASDK_SuiteVersionMinor 1

/* Exports the entry function from a plug-in built with -fvisibility=hidden. */
#ifdef __cplusplus
#define MIRVASDK_EXPORT_ENTRYPOINT extern "C" __attribute__((visibility("default")))
#else
#define MIRVASDK_EXPORT_ENTRYPOINT __attribute__((visibility("default")))
#endif

/*
 * The one function a module exports, under the name "EntryPoint". The host calls it after
 * mapping the module (again on every later load, see above) and loads the module only when
 * it returns 0. Arguments:
 *   basicSuite     the application's suite broker, valid until the process ends; acquire
 *                  "PK Suites Suite" and the host suites through it
 *   interfaceMajor always MIRVASDK_ModuleInterfaceMajor (1)
 *   interfaceMinor always MIRVASDK_ModuleInterfaceMinor (0)
 *   hostID         the embedding application's host identifier (see its profile header)
 *   outFuncs       the table to fill in (zeroed by the host)
 *
 * The prototype below makes a definition with another signature fail to compile; the
 * pointer type is what the host calls through.
 */
typedef MIRVASDK_Result (*MIRVASDK_EntryPointFunc)(const PKBasicSuite* basicSuite, MIRVASDK_I32 interfaceMajor,
                                                   MIRVASDK_I32 interfaceMinor, MIRVASDK_U32 hostID,
                                                   MIRVASDK_ControlSurfacePluginFuncs* outFuncs);

MIRVASDK_EXPORT_ENTRYPOINT MIRVASDK_Result EntryPoint(const PKBasicSuite* basicSuite, MIRVASDK_I32 interfaceMajor,
                                                      MIRVASDK_I32 interfaceMinor, MIRVASDK_U32 hostID,
                                                      MIRVASDK_ControlSurfacePluginFuncs* outFuncs);

MIRVASDK_EXTERN_C_END

#endif

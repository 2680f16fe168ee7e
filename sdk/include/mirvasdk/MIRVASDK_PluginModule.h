/*
 * The module interface: what a plug-in module (a shared library named *.mcsrf) exports.
 */
#ifndef MIRVASDK_PLUGINMODULE_H
#define MIRVASDK_PLUGINMODULE_H

#include <mirvasdk/MIRVASDK_Types.h>

MIRVASDK_EXTERN_C_BEGIN

/* The broker's types (see the broker's header); only pointers to them cross here. */
typedef struct PKBasicSuite PKBasicSuite;
typedef struct PKSuiteList PKSuiteList;

/*
 * The table a module fills in from its entry function. Called on the host's main thread.
 */
typedef struct MIRVASDK_ControlSurfacePluginFuncs {
    /* 1. Called once right after EntryPoint succeeded. May be null. */
    MIRVASDK_Result (*Startup)(void);
    /* 2. Called last when the module is unloaded. May be null. */
    MIRVASDK_Result (*Shutdown)(void);
    /* 3. Makes the plug-in instance; must return 0 and write a non-null instance. Required. */
    MIRVASDK_Result (*CreateInstance)(MIRVASDK_ControlSurfacePluginInstance** outInstance);
    /* 4. Ends an instance made by CreateInstance. Required. */
    MIRVASDK_Result (*DeleteInstance)(MIRVASDK_ControlSurfacePluginInstance* instance);
    /* 5. The module's own suite list (from "PK Suites Suite" AllocateSuiteList), holding its
     *    six suites; must return 0 and write a non-null list. The host acquires from it. */
    MIRVASDK_Result (*GetSuiteList)(PKSuiteList** outSuiteList);
} MIRVASDK_ControlSurfacePluginFuncs;

MIRVASDK_STATIC_ASSERT(MIRVASDK_SUITE_ENTRIES(MIRVASDK_ControlSurfacePluginFuncs) == 5,
                       "the module function table has five entries");

/*
 * The one function a module exports, under the name "EntryPoint". The host calls it once
 * after mapping the module and expects 0. Arguments:
 *   basicSuite     the application's suite broker
 *   interfaceMajor always 1 (the module interface's version)
 *   interfaceMinor always 0
 *   hostID         the embedding application's host identifier
 *   outFuncs       the table to fill in (zeroed by the host)
 */
typedef MIRVASDK_Result (*MIRVASDK_EntryPointFunc)(const PKBasicSuite* basicSuite, MIRVASDK_I32 interfaceMajor,
                                                   MIRVASDK_I32 interfaceMinor, MIRVASDK_U32 hostID,
                                                   MIRVASDK_ControlSurfacePluginFuncs* outFuncs);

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

MIRVASDK_EXTERN_C_END

#endif

#pragma once

#include <zorcontrolsurfacehost/Export.h>

#include <mirvasdk/MIRVASDK_PluginModule.h>
#include <pkbroker/PKSuites.h>

// The library's binding to the application's suite broker.
namespace zorcontrolsurfacehost {

// Stores the basic suite and acquires "PK Suites Suite" version 2 through it; returns the
// broker's result. Called first by the registry's Initialize, on the main thread.
ZORCSH_API PKResult BindSuiteBroker(const PKBasicSuite* basicSuite);

// What BindSuiteBroker stored; null before binding (or when the broker refused).
ZORCSH_API const PKBasicSuite* GetBasicSuite();
ZORCSH_API const PKSuitesSuite2* GetSuitesSuite();

// Publishes "MIRVASDK StringSuite" in the broker's global list.
ZORCSH_API void RegisterStringSuite();

// The one registration routine of every host suite: AddSuite with a null list, a null
// plug-in reference and versions 1 and 1. Result and suite reference are discarded.
// Without a suites suite nothing is attempted.
ZORCSH_API void RegisterHostSuite(const char* name, const void* table);

// A plug-in's suite from its own suite list, by name with versions 1 and 1. The table
// pointer is left as the broker wrote it (callers preset it to null). Returns the broker's
// result, or PK_BadParameter without a suites suite.
ZORCSH_API PKResult AcquirePluginSuite(PKSuiteList* suiteList, const char* name, const void** outTable);
ZORCSH_API PKResult ReleasePluginSuite(PKSuiteList* suiteList, const char* name);

} // namespace zorcontrolsurfacehost

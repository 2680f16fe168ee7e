#pragma once

// The library bound to the application's broker with every suite the host publishes (string
// suite and the host suites), as an embedding application does at start-up: for tests and
// benchmarks that drive plug-ins or the suites' tables without the application.

#include <zorcontrolsurfacehost/HostSuites.h>
#include <zorcontrolsurfacehost/StringSuite.h>
#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <pkbroker/PKBroker.h>

namespace zortest {

inline void PublishHostSuites()
{
    namespace csh = zorcontrolsurfacehost;
    csh::BindSuiteBroker(PKBroker_GetBasicSuite());
    csh::RegisterStringSuite();
    csh::RegisterHostSuites();
}

} // namespace zortest

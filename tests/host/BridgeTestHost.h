#pragma once

// A host object for plug-ins in their own process: a transport that counts what plug-ins ask
// of it, from whichever thread they call.

#include <zorcontrolsurfacehost/ControlSurfaceHostBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>

#include <atomic>

namespace hosttest {

class CountingTransport : public zorcontrolsurfacehost::ControlSurfaceHostTransportBase {
public:
    MIRVASDK_Result Play() override
    {
        ++plays;
        return MIRVASDK_Success;
    }
    MIRVASDK_Result GetPlayState(MIRVASDK_U8* outState) const override
    {
        ++playStateQueries;
        *outState = 1;
        return MIRVASDK_Success;
    }
    std::atomic<int> plays{0};
    mutable std::atomic<int> playStateQueries{0};
};

class CountingHost : public zorcontrolsurfacehost::ControlSurfaceHostBase {
public:
    MIRVASDK_Result GetTransportRef(MIRVASDK_ControlSurfaceHostTransport** outTransport) override
    {
        *outTransport = transport.GetControlSurfaceHostTransportRef();
        return MIRVASDK_Success;
    }
    CountingTransport transport;
};

} // namespace hosttest

#pragma once

// Authoring kit: the skeleton of a surface plug-in whose protocol core calls the host through
// SurfaceHost. It points the one HostCalls at the host while connected and runs the surface
// (its device, server or listener) while connected and not suspended; a surface says how it
// starts and stops. Header-only.

#include <mirvasdk/kit/HostCalls.h>
#include <mirvasdk/kit/PluginBase.h>

namespace mirvasdk::kit {

class SurfacePluginBase : public ControlSurfacePluginBase {
public:
    void Suspend() override
    {
        suspended_ = true;
        StopSurface();
    }
    void Resume() override
    {
        suspended_ = false;
        RestartSurface();
    }
    void OnConnect() override
    {
        HostServices& services = Host();
        StopSurface();
        hostCalls_.SetRefs({&services, HostTransport(), HostMixer(), HostCommand(), HostMarker()});
        RestartSurface();
    }
    void OnDisconnect() override
    {
        // The host reference is invalid once this returns: every thread of the surface must be gone.
        StopSurface();
        hostCalls_.SetRefs({});
    }

protected:
    explicit SurfacePluginBase(const HostCalls::Conventions& conventions) : hostCalls_(conventions) {}

    // What the core calls; its references change only while the surface is stopped.
    SurfaceHost& Calls() { return hostCalls_; }

    // Stops the surface, and starts it again when connected and not suspended (after a
    // settings change that needs it).
    void RestartSurface()
    {
        StopSurface();
        if (IsConnected() && !suspended_)
            StartSurface();
    }
    // Host's main thread. Start: the host calls are connected. Stop: when it returns, no
    // thread of the surface calls the host any more; stopping a stopped surface does nothing.
    virtual void StartSurface() = 0;
    virtual void StopSurface() = 0;

private:
    HostCalls hostCalls_;
    bool suspended_ = false;
};

} // namespace mirvasdk::kit

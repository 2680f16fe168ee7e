#pragma once

#include <mirvasdk/MIRVASDK.h>
#include <zorcore/UString.h>

#include <string>

namespace zorcontrolsurfacehost {

// The device suites a loaded plug-in answers through; all null while it is not loaded.
struct PluginSuites {
    const MIRVASDK_ControlSurfaceSuite1* surface = nullptr;
    const MIRVASDK_ControlSurfaceMixerSuite1* mixer = nullptr;
    const MIRVASDK_ControlSurfaceTransportSuite1* transport = nullptr;
    const MIRVASDK_ControlSurfaceMarkerSuite1* marker = nullptr;
    const MIRVASDK_ControlSurfaceCommandSuite1* command = nullptr;
    const MIRVASDK_ControlSurfaceStatusSuite1* status = nullptr;
};

// How a ControlSurfacePlugin reaches its module: mapped into this process, or in a bridge
// process of its own. ControlSurfacePlugin keeps what both ways share (path, cached names,
// load error, the surface reference, the answers of an unloaded plug-in) and calls these only
// between a successful Load and the next Unload, except KeptSettings and Unload itself.
// Main thread only.
class PluginImplementation {
public:
    virtual ~PluginImplementation() = default;

    // False, with the reason in whyNot, when the plug-in could not be loaded.
    virtual bool Load(unsigned long hostID, std::string& whyNot) = 0;
    // Safe when not loaded. Returns why the plug-in had stopped by itself before this unload,
    // empty when it had not.
    virtual std::string Unload() = 0;
    const PluginSuites& Suites() const { return suites_; }

    virtual zorcore::UString GetPluginID() const = 0;
    virtual zorcore::UString GetPluginDisplayString() const = 0;
    virtual zorcore::UString GetSettings() const = 0;
    virtual void SetSettings(const zorcore::UString& settings) = 0;
    // What the host holds for the plug-in while it cannot answer itself; empty when nothing.
    virtual zorcore::UString KeptSettings() const = 0;
    // As the plug-in wrote it: ControlSurfacePlugin makes it one line.
    virtual zorcore::UString GetStatusText() const = 0;
    virtual bool HasSettingsDialog() const = 0;
    virtual bool RunSettingsDialog(void* parentWindow) = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual MIRVASDK_ControlSurface* Connect(MIRVASDK_ControlSurfaceHost* host) = 0;
    virtual void Disconnect() = 0;

protected:
    PluginSuites suites_;
};

} // namespace zorcontrolsurfacehost

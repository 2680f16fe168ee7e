#pragma once

#include <zorcontrolsurfacehost/Export.h>

#include <mirvasdk/MIRVASDK.h>
#include <zorcore/Module.h>
#include <zorcore/RefCounted.h>
#include <zorcore/UString.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace zorcontrolsurfacehost {

class BridgedPlugin;
class ControlSurfacePluginHost;
class InProcessPlugin;
class PluginImplementation;
struct PluginSuites;

// One plug-in module file (*.mcsrf). The object exists whether or not the module is loaded:
// unloaded, it answers identifier and display name from a cache the registry fills; loaded,
// it forwards everything to the plug-in's own suites, mapped here or in a bridge process.
// Main thread only, except the reference count.
class ZORCSH_API ControlSurfacePlugin : public zorcore::RefCountedObject {
public:
    explicit ControlSurfacePlugin(const zorcore::UString& path);
    ~ControlSurfacePlugin() override;

    ControlSurfacePlugin(const ControlSurfacePlugin&) = delete;
    ControlSurfacePlugin& operator=(const ControlSurfacePlugin&) = delete;

    // Maps the module, runs its entry function, makes the instance and acquires the six
    // suites. Returns whether all of that succeeded; never throws.
    bool Load(unsigned long hostID);
    // Releases the suites, deletes the instance and shuts the module down. The module stays
    // mapped: GetOSModule is null afterwards, and a later Load reuses the mapping without
    // asking the loader again. Does not disconnect.
    void Unload();

    bool IsLoaded() const { return loaded_ != nullptr; }

    // Whether the next Load runs the module in a bridge process of its own (zorsurfacebridge)
    // instead of mapping it here; false by default. The plug-in binary is the same either way.
    void SetRunsInOwnProcess(bool ownProcess) { ownProcess_ = ownProcess; }
    bool RunsInOwnProcess() const { return ownProcess_; }
    // Loaded in a bridge process that is still running.
    bool IsBridgeRunning() const;
    // Told, on any thread, when the bridge process of a loaded plug-in ends or stops answering
    // without being unloaded. Set before Load.
    using StopHandler = std::function<void()>;
    void SetStopHandler(StopHandler handler);
    // The bridge process's id while loaded in one, else 0.
    long GetBridgeProcessID() const;
    // Why the last Load failed, in words ("not an ELF module", "no EntryPoint"...); empty
    // after a successful Load and before any.
    const std::string& GetLoadError() const { return loadError_; }
    // Why the module file at path could not be loaded safely, found without mapping it (not
    // an ELF module, truncated, a name that is not UTF-8...); empty when it looks sound.
    static std::string CheckModuleFile(const zorcore::UString& path);
    zorcore::UString GetPath() const { return path_; }
    zorcore::ModuleHandle GetOSModule() const;

    // Loaded: the plug-in's answer (empty when it fails). Not loaded: the cached value.
    zorcore::UString GetPluginID() const;
    zorcore::UString GetPluginDisplayString() const;
    void SetCachedPluginID(const zorcore::UString& id);
    void SetCachedPluginDisplayString(const zorcore::UString& displayName);

    // The plug-in's private settings text; empty when not loaded or when it fails.
    zorcore::UString GetSettings() const;
    void SetSettings(const zorcore::UString& settings);

    // A short line from the plug-in's optional status suite ("MIRVASDK ControlSurface Status
    // Suite") for the application to show beside the device's name: one line, line breaks as
    // spaces, at most kMaxStatusTextLength code units. Empty when not loaded, when the plug-in
    // has no status suite or nothing to say, and when a bridge process does not answer.
    static constexpr std::size_t kMaxStatusTextLength = 200;
    zorcore::UString GetStatusText() const;

    bool HasSettingsDialog() const;
    // True when the plug-in reports that its settings changed.
    bool RunSettingsDialog(void* parentWindow);

    void Suspend();
    void Resume();

    MIRVASDK_ControlSurface* Connect(MIRVASDK_ControlSurfaceHost* host);
    void Disconnect();
    MIRVASDK_ControlSurface* GetControlSurfaceRef() const { return surface_; }

    // As acquired at load; null when not loaded.
    const MIRVASDK_ControlSurfaceSuite1* GetControlSurfaceSuite() const;
    const MIRVASDK_ControlSurfaceMixerSuite1* GetControlSurfaceMixerSuite() const;
    const MIRVASDK_ControlSurfaceTransportSuite1* GetControlSurfaceTransportSuite() const;
    const MIRVASDK_ControlSurfaceMarkerSuite1* GetControlSurfaceMarkerSuite() const;
    const MIRVASDK_ControlSurfaceCommandSuite1* GetControlSurfaceCommandSuite() const;
    // Optional: null when the plug-in publishes none.
    const MIRVASDK_ControlSurfaceStatusSuite1* GetControlSurfaceStatusSuite() const;

private:
    // The way the next Load takes.
    PluginImplementation& Chosen() const;
    const PluginSuites& Suites() const;
    // After its process died: the settings text the host last gave to or read from the device
    // (empty otherwise).
    zorcore::UString KeptSettings() const;
    // The registry adds to the reason why a stopped device is restarted or not.
    friend class ControlSurfacePluginHost;
    // The clock the bridged way's idle ticks follow, from the next Load on (tests move it).
    void SetTickClock(std::function<std::chrono::steady_clock::time_point()> clock);
    friend struct ControlSurfacePluginTestAccess;

    zorcore::UString path_;
    zorcore::UString cachedID_;
    zorcore::UString cachedDisplayName_;
    std::string loadError_;
    bool ownProcess_ = false;
    // Both kept for the object's life: each holds what outlives an unload (the mapped module,
    // what the host kept for a device whose process died).
    std::unique_ptr<InProcessPlugin> inProcess_;
    std::unique_ptr<BridgedPlugin> bridged_;
    // The one that loaded; null while not loaded.
    PluginImplementation* loaded_ = nullptr;
    MIRVASDK_ControlSurface* surface_ = nullptr;
};

using ControlSurfacePluginPtr = zorcore::RefPtr<ControlSurfacePlugin>;

} // namespace zorcontrolsurfacehost

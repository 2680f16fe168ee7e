#pragma once

#include "PluginImplementation.h"

#include <chrono>
#include <functional>
#include <memory>

namespace zorcontrolsurfacehost {

class BridgedDeviceMemory;
class ControlSurfaceBridgeClient;

// A plug-in module served by a bridge process of its own (zorsurfacebridge). Each Load starts
// a new process; what the host last gave to or read from the device outlives each of them, so
// that a device restarted after its process died gets its settings and bindings back.
class BridgedPlugin final : public PluginImplementation {
public:
    using StopHandler = std::function<void()>;

    explicit BridgedPlugin(const zorcore::UString& path);
    ~BridgedPlugin() override;

    BridgedPlugin(const BridgedPlugin&) = delete;
    BridgedPlugin& operator=(const BridgedPlugin&) = delete;

    // Told, on any thread, when the process ends or stops answering without being unloaded.
    // Taken by the next Load.
    void SetStopHandler(StopHandler handler) { stopHandler_ = std::move(handler); }
    bool IsRunning() const;
    // The clock the idle ticks' recheck follows, taken by the next Load (tests move it).
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void SetTickClock(Clock clock) { tickClock_ = std::move(clock); }
    // The process's id while loaded, else 0.
    long ProcessID() const;

    bool Load(unsigned long hostID, std::string& whyNot) override;
    // Ends the process; returns why it had ended by itself, if it had.
    std::string Unload() override;

    zorcore::UString GetPluginID() const override;
    zorcore::UString GetPluginDisplayString() const override;
    // A device whose process died answers with what the host kept for it.
    zorcore::UString GetSettings() const override;
    void SetSettings(const zorcore::UString& settings) override;
    // After its process died and until it is connected again: the settings text the host last
    // gave to or read from the device; empty otherwise.
    zorcore::UString KeptSettings() const override;
    zorcore::UString GetStatusText() const override;
    bool HasSettingsDialog() const override;
    bool RunSettingsDialog(void* parentWindow) override;
    void Suspend() override;
    void Resume() override;
    // The first connection after the process died hands the kept bindings back.
    MIRVASDK_ControlSurface* Connect(MIRVASDK_ControlSurfaceHost* host) override;
    void Disconnect() override;

private:
    void RestoreBindings(MIRVASDK_ControlSurface* surface);

    zorcore::UString path_;
    StopHandler stopHandler_;
    Clock tickClock_;
    // The running process; null while not loaded.
    std::shared_ptr<ControlSurfaceBridgeClient> process_;
    std::shared_ptr<BridgedDeviceMemory> memory_;
    bool restoreOnConnect_ = false;
};

} // namespace zorcontrolsurfacehost

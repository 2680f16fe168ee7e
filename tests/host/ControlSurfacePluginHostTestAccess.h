#pragma once

#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <zorcore/PropList.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace zorcontrolsurfacehost {

// Fresh registries for tests (the real one is a process-wide singleton) and its private parts.
struct ControlSurfacePluginHostTestAccess {
    struct Deleter {
        void operator()(ControlSurfacePluginHost* host) const { delete host; }
    };
    using Owned = std::unique_ptr<ControlSurfacePluginHost, Deleter>;

    static Owned Make() { return Owned(new ControlSurfacePluginHost()); }
    static ControlSurfacePluginPtr GetPluginForID(const ControlSurfacePluginHost& host, const zorcore::UString& id)
    {
        return host.GetPluginForID(id);
    }
    static zorcore::UString GetSettingsForPluginID(ControlSurfacePluginHost& host, const zorcore::UString& id)
    {
        return host.GetSettingsForPluginID(id);
    }
    static void SetSettingsForPluginID(ControlSurfacePluginHost& host, const zorcore::UString& id,
                                       const zorcore::UString& text)
    {
        host.SetSettingsForPluginID(id, text);
    }
    static const zorcore::PropList& Settings(const ControlSurfacePluginHost& host) { return host.settings_; }
    // Restarts on a clock the test moves, after pauses it shortens.
    static void SetRestartClock(ControlSurfacePluginHost& host,
                                std::function<std::chrono::steady_clock::time_point()> clock)
    {
        host.clock_ = std::move(clock);
    }
    static void SetFirstRestartDelay(ControlSurfacePluginHost& host, std::uint32_t ms) { host.firstRestartDelayMs_ = ms; }
    // As if the device had stopped and been restarted as often as it may.
    static void UseUpRestarts(ControlSurfacePluginHost& host, const ControlSurfacePluginPtr& plugin)
    {
        auto& state = host.stops_[plugin.get()];
        state.restarts = ControlSurfacePluginHost::kMaxRestarts;
        state.started = host.clock_(); // a crash loop, not a stop after a long good run
    }
};

} // namespace zorcontrolsurfacehost

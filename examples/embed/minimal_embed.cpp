// minimal_embed.cpp: the smallest application that embeds the control-surface host.
//
//   minimal_embed [--osc-port PORT] PLUGIN_FOLDER PREFS_FOLDER [SECONDS]
//
// One transport channel, every active device connected, Play/Stop reported back to the
// devices on the update tick. Settings are read from and written to PREFS_FOLDER only.
// Runs until Ctrl-C, or for SECONDS. --osc-port gives the OSC surface its UDP port (a
// number, or auto for any free one), kept in its settings; without it the stored port
// stays (3819 on a first start).
#include <zorcontrolsurfacehost/ControlSurfaceHostBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostCommandBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMarkerBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMixerBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>
#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>
#include <zorcontrolsurfacehost/HostSuites.h>
#include <zorcontrolsurfacehost/PluginTransportWrapper.h>

#include <pkbroker/PKBroker.h>
#include <zorcore/Dir.h>
#include <zorcore/Error.h>
#include <zorcore/Executor.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace csh = zorcontrolsurfacehost;
using PluginList = csh::ControlSurfacePluginHost::PluginList;

// The transport channel. Plug-ins call it on their own threads: keep it thread-safe.
class AppTransport : public csh::ControlSurfaceHostTransportBase {
public:
    MIRVASDK_Result Play() override
    {
        std::printf("host: play\n");
        std::fflush(stdout);
        playing_ = true;
        return MIRVASDK_Success;
    }
    MIRVASDK_Result Stop() override
    {
        std::printf("host: stop\n");
        std::fflush(stdout);
        playing_ = false;
        return MIRVASDK_Success;
    }
    MIRVASDK_Result GetPlayState(MIRVASDK_U8* outState) const override
    {
        if (!outState)
            return MIRVASDK_BadParameter;
        *outState = playing_ ? 1 : 0;
        return MIRVASDK_Success;
    }
    // Everything else answers MIRVASDK_Unimplemented.

    bool Playing() const { return playing_; }

private:
    std::atomic<bool> playing_{false};
};

// The host object every active plug-in is connected to.
class AppHost : public csh::ControlSurfaceHostBase {
public:
    explicit AppHost(std::string oscPort) : oscPort_(std::move(oscPort)) {}

    MIRVASDK_Result GetTransportRef(MIRVASDK_ControlSurfaceHostTransport** outTransport) override
    {
        if (!outTransport)
            return MIRVASDK_BadParameter;
        *outTransport = transport_.GetControlSurfaceHostTransportRef();
        return MIRVASDK_Success;
    }
    // Mixer, command and marker: not offered here, so the base answers MIRVASDK_Unimplemented.

    // The registry's change callback (main thread).
    void OnActivePluginsChanged(const PluginList& active)
    {
        const auto isActive = [&](const csh::ControlSurfacePluginPtr& plugin) {
            return std::find(active.begin(), active.end(), plugin) != active.end();
        };
        // Leavers: out of the list under the lock (the worker tick may be using them), then disconnect.
        std::vector<Connection> leaving;
        {
            const std::lock_guard lock(mutex_);
            for (auto it = connections_.begin(); it != connections_.end();) {
                if (isActive(it->plugin)) {
                    ++it;
                } else {
                    leaving.push_back(*it);
                    it = connections_.erase(it);
                }
            }
        }
        for (Connection& gone : leaving)
            gone.plugin->Disconnect();

        // Newcomers: connect, fill the wrappers, tell them the current state.
        for (const csh::ControlSurfacePluginPtr& plugin : active) {
            if (std::any_of(connections_.begin(), connections_.end(),
                            [&](const Connection& c) { return c.plugin == plugin; }))
                continue;
            if (!plugin->IsLoaded())
                continue; // a module that failed to load stays in the list, unconnected
            if (!oscPort_.empty() && plugin->GetPluginID() == u"zor.osc.surface") {
                // Settings text is the device's own; a later "port=" line wins over an earlier one.
                std::string text = zorcore::UTF16to8(plugin->GetSettings());
                if (!text.empty() && text.back() != '\n')
                    text += '\n';
                plugin->SetSettings(zorcore::UTF8to16(text + "port=" + oscPort_ + "\n"));
            }
            Connection c;
            c.plugin = plugin;
            c.surface = plugin->Connect(GetControlSurfaceHostRef());
            c.suite = plugin->GetControlSurfaceSuite();
            if (c.surface && c.suite && c.suite->GetTransportRef) {
                MIRVASDK_ControlSurfaceTransport* ref = nullptr;
                if (c.suite->GetTransportRef(c.surface, &ref) == MIRVASDK_Success && ref &&
                    plugin->GetControlSurfaceTransportSuite())
                    c.transport.SetContext(ref, plugin->GetControlSurfaceTransportSuite());
            }
            c.reportedPlaying = transport_.Playing();
            c.transport.SetPlayState(c.reportedPlaying);
            c.transport.SetStopState(!c.reportedPlaying);
            std::printf("connected: %s\n", zorcore::UTF16to8(plugin->GetPluginDisplayString()).c_str());
            const std::lock_guard lock(mutex_);
            connections_.push_back(c);
        }
        if (!connections_.empty())
            StartUpdateTimers(); // a no-op while they run
    }

    void Stop() { StopUpdateTimers(); } // the two timer calls are protected

protected:
    // Main thread, about every 10 ms: report what changed, pass the tick on.
    void OnUpdateTimer() override
    {
        const bool playing = transport_.Playing();
        for (Connection& c : connections_) { // only the main thread changes the list
            if (c.reportedPlaying != playing) {
                c.transport.SetPlayState(playing);
                c.transport.SetStopState(!playing);
                c.reportedPlaying = playing;
            }
            if (c.surface && c.suite && c.suite->OnUpdateTimer)
                c.suite->OnUpdateTimer(c.surface);
        }
    }
    // Worker thread, about every 10 ms.
    void OnControlSurfaceUpdateTimer() override
    {
        const std::lock_guard lock(mutex_);
        for (const Connection& c : connections_)
            if (c.surface && c.suite && c.suite->OnControlSurfaceUpdateTimer)
                c.suite->OnControlSurfaceUpdateTimer(c.surface);
    }

private:
    struct Connection {
        csh::ControlSurfacePluginPtr plugin;
        MIRVASDK_ControlSurface* surface = nullptr;
        const MIRVASDK_ControlSurfaceSuite1* suite = nullptr;
        csh::PluginTransportWrapper transport; // empty unless the surface has a transport
        bool reportedPlaying = false;
    };

    AppTransport transport_;
    const std::string oscPort_; // empty: the OSC surface keeps its stored port
    std::mutex mutex_; // held by the worker tick; taken by the main thread to change the list
    std::vector<Connection> connections_;
};

namespace {
volatile std::sig_atomic_t gStop = 0;
}

int main(int argc, char** argv)
{
    std::string oscPort;
    if (argc > 2 && std::string(argv[1]) == "--osc-port") {
        oscPort = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: minimal_embed [--osc-port PORT] PLUGIN_FOLDER PREFS_FOLDER [SECONDS]\n");
        return 2;
    }
    constexpr unsigned long kHostID = 0x4D594544; // the application's own identifier
    const zorcore::Dir pluginFolder(zorcore::UTF8to16(argv[1]));
    // Settings go to the folder given, never to the user's real configuration folder.
    zorcore::Dir::SetPrefDirOverride(zorcore::UTF8to16(argv[2]));
    const double seconds = argc > 3 ? std::atof(argv[3]) : 0;

    // Built on the main thread: its OnUpdateTimer runs on this thread's event loop.
    const zorcore::RefPtr<AppHost> host(new AppHost(oscPort));
    AppHost* const hostObject = host.get();

    csh::ControlSurfacePluginHost& registry = csh::ControlSurfacePluginHost::GetInstance();
    registry.Initialize(kHostID, PKBroker_GetBasicSuite(), pluginFolder,
                        [hostObject](const PluginList& active) { hostObject->OnActivePluginsChanged(active); });
    csh::RegisterHostSuites();
    registry.LoadSettings(); // restores the active devices; the callback connects them

    // A first run knows no modules yet. This demo activates every one it finds; a real
    // application lets the user choose in the device list editor.
    if (registry.GetActivePlugins().empty()) {
        registry.EnumeratePlugins(true);
        registry.SetActivePlugins(PluginList(registry.PluginBegin(), registry.PluginEnd()));
    }

    std::signal(SIGINT, [](int) { gStop = 1; });
    std::signal(SIGTERM, [](int) { gStop = 1; });
    const auto start = std::chrono::steady_clock::now();
    zorcore::EventLoop& loop = zorcore::EventLoop::Current();
    while (!gStop && (seconds <= 0 || std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)))
        loop.RunFor(std::chrono::milliseconds(100)); // the update ticks run in here

    registry.SaveActivePluginSettings();
    int exitCode = 0;
    try {
        registry.SaveSettings();
    } catch (const zorcore::Error& error) {
        std::fprintf(stderr, "control surface settings not saved: %s\n", error.what());
        exitCode = 1;
    }
    host->Stop();
    registry.Terminate(); // the callback hears the empty list and disconnects everyone
    std::printf("shut down\n");
    return exitCode;
}

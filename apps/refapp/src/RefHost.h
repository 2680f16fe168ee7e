#pragma once

#include "ProjectModel.h"
#include "RefCommands.h"
#include "RefMarkers.h"
#include "RefMixer.h"
#include "RefTransport.h"

#include <zorcontrolsurfacehost/ControlSurfaceHostBase.h>
#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>
#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>
#include <zorcontrolsurfacehost/PluginCommandWrapper.h>
#include <zorcontrolsurfacehost/PluginMarkerWrapper.h>
#include <zorcontrolsurfacehost/PluginMixerWrapper.h>
#include <zorcontrolsurfacehost/PluginTransportWrapper.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zorrefapp {

// The application's host object: owns the project and its four channels, connects the
// active plug-ins and keeps them told about what changed. Build it and call everything but
// the suite-facing methods on the main thread. Changes made by plug-ins on their threads are
// handed to the main thread and reported to every surface there, at once and only what
// changed; the time display goes out on the update ticks. The worker tick runs on its own,
// never waiting for the main thread.
class RefHost : public zorcontrolsurfacehost::ControlSurfaceHostBase {
public:
    using PluginList = std::vector<zorcontrolsurfacehost::ControlSurfacePluginPtr>;

    explicit RefHost(std::uint32_t channelCount = ProjectModel::kDefaultChannelCount);
    ~RefHost() override;

    MIRVASDK_Result GetCommandRef(MIRVASDK_ControlSurfaceHostCommand** outCommand) override;
    MIRVASDK_Result GetMarkerRef(MIRVASDK_ControlSurfaceHostMarker** outMarker) override;
    MIRVASDK_Result GetMixerRef(MIRVASDK_ControlSurfaceHostMixer** outMixer) override;
    MIRVASDK_Result GetTransportRef(MIRVASDK_ControlSurfaceHostTransport** outTransport) override;

    ProjectModel& Model() { return model_; }
    const ProjectModel& Model() const { return model_; }

    // The change callback's work: disconnects the plug-ins that left the active list,
    // connects the new ones, fills their wrappers, tells them the current state and starts
    // the timers.
    void UpdateConnections(const PluginList& active);
    // Surfaces that are connected: a plug-in that failed to load is active but not counted.
    std::size_t ConnectionCount() const;
    // Told, on the main thread, about devices the host refuses something of (a button count
    // past the limit); the text names the device.
    void SetNoticeHandler(std::function<void(const std::string&)> handler) { notice_ = std::move(handler); }
    // Binds a user button of every connected surface that has it; returns how many did.
    std::size_t AssignButton(const zorcore::UString& buttonID, const zorcore::UString& commandID);
    // The user-button identifiers of the connected surfaces, each once, in order.
    std::vector<std::string> ButtonIDs() const;

    // The user-button file: Load puts the commands it names onto the buttons of every
    // connected surface (false when the file is missing or unreadable, or no surface has
    // buttons). CurrentButtons gives the bindings of every connected surface (an identifier
    // two surfaces share from the first), with the records of `kept` for buttons none has
    // appended, so that writing them loses no binding of another device (false when no
    // surface has buttons).
    bool LoadButtonFile(const zorcore::File& file);
    bool CurrentButtons(const zorcontrolsurfacehost::ControlSurfaceUserButtons& kept,
                        zorcontrolsurfacehost::ControlSurfaceUserButtons& out) const;

    void Start() { StartUpdateTimers(); }
    void Stop() { StopUpdateTimers(); }

protected:
    void OnUpdateTimer() override;
    void OnControlSurfaceUpdateTimer() override;

private:
    struct Connection {
        zorcontrolsurfacehost::ControlSurfacePluginPtr plugin;
        MIRVASDK_ControlSurface* surface = nullptr;
        const MIRVASDK_ControlSurfaceSuite1* surfaceSuite = nullptr;
        zorcontrolsurfacehost::PluginTransportWrapper transport;
        zorcontrolsurfacehost::PluginMixerWrapper mixer;
        zorcontrolsurfacehost::PluginCommandWrapper command;
        zorcontrolsurfacehost::PluginMarkerWrapper marker;
        // The mixer states this surface was last told, by channel index; empty: none yet.
        std::vector<ChannelSnapshot> sentChannels;
        bool sentRudeSolo = false;
    };

    // What the worker tick calls: a snapshot of the surfaces with a worker-tick entry.
    struct WorkerTarget {
        MIRVASDK_ControlSurface* surface = nullptr;
        MIRVASDK_Result (*tick)(MIRVASDK_ControlSurface*) = nullptr;
    };
    using WorkerTargets = std::vector<WorkerTarget>;

    Connection Connect(const zorcontrolsurfacehost::ControlSurfacePluginPtr& plugin);
    static zorcontrolsurfacehost::ControlSurfaceUserButtons ButtonsOf(const Connection& connection);
    // Any thread: note the change and wake the main thread once.
    void OnModelChange(ProjectModel::Change change);
    // Main thread.
    void FlushChanges();
    void SendTransport(Connection& connection, const TransportSnapshot& transport);
    // Sends the states that differ from what the surface was last told.
    void SendMixer(Connection& connection);
    // Main thread: gives the worker tick the current list; with waitOut, returns only once no
    // tick still calls a surface of the list before, so that those may be disconnected.
    void PublishWorkerTargets(bool waitOut);
    void SendTimeDisplay(bool force);

    ProjectModel model_;
    RefTransport transport_;
    RefMixer mixer_;
    RefCommands commands_;
    RefMarkers markers_;
    zorcore::ExecutorPtr mainExecutor_;

    std::atomic<unsigned> pendingChanges_{0};
    std::vector<Connection> connections_; // main thread
    // The worker tick copies the snapshot under the lock and drops its copy under it too,
    // so that the use count tells the main thread when a tick still holds an older one.
    std::mutex workerMutex_;
    std::condition_variable workerDone_;
    std::shared_ptr<const WorkerTargets> workerTargets_;
    std::string lastTimeDisplay_; // main thread
    std::function<void(const std::string&)> notice_;
};

} // namespace zorrefapp

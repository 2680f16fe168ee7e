/*
 * Runs the reference host program from start to exit code: it finds its folders, starts the
 * control surface registry, applies the command line, runs a terminal loop or a window, then saves
 * and shuts down. Run drives everything in a fixed order, because the folders must be known before
 * the registry starts and the settings must be loaded before options change them. Device changes
 * come back from the registry through OnActivePluginsChanged, which hands out waiting settings and
 * updates the host's connections. Signals and a closed output both set gInterrupted, which the
 * loops poll so that a stop still passes through the normal save.
 */
#include "RefApplication.h"

#include "RefCommand.h"
#include "RefInstallLayout.h"
#ifdef ZOR_REFAPP_HAS_WINDOW
#include "RefMainWindow.h"
#endif

#include <zorcontrolsurfacehost/ControlSurfaceHostCommandBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMarkerBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMixerBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceListEditor.h>
#include <zorcontrolsurfacehost/HostSuites.h>
#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <zorui/OS_Window.h>
#include <quillo/Render.h>
#include <quillo/Supplier.h>

#include <pkbroker/PKBroker.h>
#include <zorcore/Dir.h>
#include <zorcore/Error.h>
#include <zorcore/Executor.h>
#include <zorcore/File.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>

#ifndef ZOR_REFAPP_PREFS_DIR
#define ZOR_REFAPP_PREFS_DIR "zorrefapp-prefs"
#endif

namespace zorrefapp {

using zorcontrolsurfacehost::ControlSurfacePluginHost;
using zorcontrolsurfacehost::ControlSurfacePluginPtr;

namespace {

// Lock-free, so the signal handler may set it, and read on other threads too.
std::atomic<int> gInterrupted{0};
// Stops the build on a platform where this atomic would need a lock. A handler that interrupts the
// holder of such a lock on the same thread would wait for it forever.
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int)
{
    // The handler can land between a failed call and the code that reads its errno, so the
    // interrupted code must find the value unchanged.
    const int saved = errno;
    gInterrupted.store(1);
    errno = saved;
}

// A closed terminal (SIGHUP), Ctrl-C and kill end the run the same way: settings saved. A
// closed pipe makes writes fail instead of killing the process.
void InstallSignalHandlers()
{
    // The empty braces zero sa_flags, so SA_RESTART is not set and a blocking call that a signal
    // interrupts can return early with EINTR instead of resuming.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    // With the signal ignored, a write to a closed pipe reports an error, which Print turns into
    // an orderly stop.
    std::signal(SIGPIPE, SIG_IGN);
}

// Ctrl-C (or kill) while the main thread is held in a device's code: the loop that would save
// never comes back to see it. This thread then saves what the registry holds (the settings as
// of the last second's save; the held device is not asked) and ends the process.
struct HeldStopWatch {
    // Guards done. The watching thread holds it except while it waits, so the destructor cannot
    // get past its lock in the middle of a save.
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    // Started in the constructor body, when the mutex, the condition variable and done are already
    // constructed, since the thread uses them at once.
    std::thread thread;

    HeldStopWatch()
    {
        thread = std::thread([this] {
            std::unique_lock lock(mutex);
            // The wait gives true only once done is set, which ends the thread. A timeout gives
            // false and runs the body, so an interrupt is noticed within about 100 ms.
            while (!wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return done; })) {
                if (!gInterrupted)
                    continue;
                ControlSurfacePluginHost& registry = ControlSurfacePluginHost::GetInstance();
                const std::string held = registry.GetDeviceHoldingMainThread();
                // No holder means the main thread is still moving and will see gInterrupted
                // itself. Ending the process here would cut off its fuller save, so this thread
                // only keeps watching.
                if (held.empty())
                    continue;
                std::fprintf(stderr, "zorrefapp: interrupted while the main thread is held in the control surface %s: "
                                     "saving the settings and ending\n",
                             held.c_str());
                int code = 0;
                try {
                    // When another process owns the preferences folder nothing is written, and
                    // that is no failure: the code stays 0.
                    if (!registry.GetSettingsLoadReport().lockedByAnotherProcess)
                        registry.SaveSettings();
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "zorrefapp: settings not saved: %s\n", error.what());
                    // The same code that Run returns when the settings could not be saved at exit.
                    code = 3;
                }
                // _exit does not flush stdio buffers, so this is done by hand. A normal exit would
                // run static destructors while the main thread is still inside the device's code.
                std::fflush(nullptr);
                ::_exit(code);
            }
        });
    }
    ~HeldStopWatch()
    {
        {
            // done changes under the mutex so that the change cannot fall between the thread's
            // check and its going to sleep, where the wake-up would be missed. The join then keeps
            // the members alive until the thread has left them.
            std::lock_guard lock(mutex);
            done = true;
        }
        wake.notify_all();
        thread.join();
    }
};

std::string IDOf(const ControlSurfacePluginPtr& plugin)
{
    return zorcore::UTF16to8(plugin->GetPluginID());
}

// Compares identifiers as UTF-8, the form the command line gives them in. The first match wins,
// and null means that no known plug-in has this identifier.
ControlSurfacePluginPtr FindPlugin(const std::string& id)
{
    ControlSurfacePluginHost& registry = ControlSurfacePluginHost::GetInstance();
    for (auto it = registry.PluginBegin(); it != registry.PluginEnd(); ++it)
        if (IDOf(*it) == id)
            return *it;
    return nullptr;
}

// Looks among the known plug-ins first; only when that fails are new modules loaded.
ControlSurfacePluginPtr FindOrDiscoverPlugin(const std::string& id)
{
    if (ControlSurfacePluginPtr plugin = FindPlugin(id))
        return plugin;
    ControlSurfacePluginHost::GetInstance().EnumeratePlugins(true);
    return FindPlugin(id);
}

} // namespace

RefApplication::RefApplication(const RefOptions& options, std::FILE* out) : options_(options), out_(out) {}

// Must run before the registry is initialized, which takes pluginFolder_, and before any settings
// are read, because it decides where the preferences folder lies. An explicit option wins over the
// environment, the environment over the build tree.
void RefApplication::ResolveFolders()
{
    const RefInstallLayout layout = RefInstallLayout::Detect();
    pluginFolder_ = zorcore::UTF8to16(options_.pluginsDir.empty() ? layout.PluginFolder() : options_.pluginsDir);
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (!options_.prefsDir.empty()) {
        zorcore::Dir::SetPrefDirOverride(zorcore::UTF8to16(options_.prefsDir));
    } else if ((xdg && *xdg) || layout.Installed()) {
        // Installed, the settings go where the user's settings go (~/.config without XDG).
        zorcore::Dir::SetApplicationName(u"zorrefapp");
    } else {
        // Without a configured home for settings, stay inside the build tree.
        zorcore::Dir::SetPrefDirOverride(zorcore::UTF8to16(ZOR_REFAPP_PREFS_DIR));
    }
}

// The registry calls this with the devices now active. Settings go out first and connections are
// updated afterwards, so a device already has its settings when the host connects to it.
void RefApplication::OnActivePluginsChanged(const RefHost::PluginList& active)
{
    if (!firstRunOscSettings_.empty()) {
        for (const ControlSurfacePluginPtr& plugin : active) {
            if (IDOf(plugin) == kOscPluginID) {
                plugin->SetSettings(zorcore::UTF8to16(firstRunOscSettings_));
                firstRunOscSettings_.clear();
            }
        }
    }
    // A second instance is refused what it could not save, before any of it reaches a device.
    const bool locked = ControlSurfacePluginHost::GetInstance().GetSettingsLoadReport().lockedByAnotherProcess;
    for (const ControlSurfacePluginPtr& plugin : locked ? RefHost::PluginList() : active) {
        // An entry is removed as soon as it is delivered, so a later call does not send it again
        // and overwrite newer settings. Whatever is still here after activation is what Run
        // reports as not applied.
        for (auto it = pendingDeviceSettings_.begin(); it != pendingDeviceSettings_.end();) {
            // Given only to a loaded device: one that failed to load would drop them unsaid.
            if (IDOf(plugin) == it->first && plugin->IsLoaded()) {
                plugin->SetSettings(zorcore::UTF8to16(it->second));
                it = pendingDeviceSettings_.erase(it);
            } else {
                ++it;
            }
        }
    }
    host_->UpdateConnections(active);
    // A device in its own process that stopped is left out of the list while it is down.
    ControlSurfacePluginHost& registry = ControlSurfacePluginHost::GetInstance();
    // Asks the registry for its own list, since the one passed in lacks the stopped devices this
    // loop looks for.
    for (const ControlSurfacePluginPtr& plugin : registry.GetActivePlugins()) {
        const std::string id = IDOf(plugin);
        if (registry.IsStopped(plugin)) {
            // insert reports true only when the identifier was not yet in the set, so a device
            // that stays down is announced once, however often this is called.
            if (stoppedShown_.insert(id).second)
                Notice("device " + id + " stopped: " + ProblemOf(plugin));
        } else if (stoppedShown_.erase(id) && plugin->IsLoaded()) {
            Notice("device " + id + " restarted in its own process");
        }
    }
}

// Applies the process choice first, then works out the new active list on a copy and hands it over
// in one call. An unknown identifier makes the result false but does not hold back the other
// options.
bool RefApplication::ApplyActivationOptions()
{
    ControlSurfacePluginHost& registry = ControlSurfacePluginHost::GetInstance();
    bool ok = true;
    // The choice is stored with the device; an active one is reloaded that way at once.
    for (const auto& [ids, ownProcess] : {std::pair{&options_.isolate, true}, std::pair{&options_.inProcess, false}}) {
        for (const std::string& id : *ids) {
            if (!FindOrDiscoverPlugin(id)) {
                std::fprintf(stderr, "zorrefapp: no device with identifier %s\n", id.c_str());
                ok = false;
            } else {
                registry.SetRunInOwnProcess(zorcore::UTF8to16(id), ownProcess);
            }
        }
    }
    // Additions come before removals. With A active, --activate B --deactivate A goes from {A} to
    // {A, B} to {B}, and an identifier named in both options ends inactive.
    RefHost::PluginList active = registry.GetActivePlugins();
    for (const std::string& id : options_.activate) {
        ControlSurfacePluginPtr plugin = FindOrDiscoverPlugin(id);
        if (!plugin) {
            std::fprintf(stderr, "zorrefapp: no device with identifier %s in %s\n", id.c_str(),
                         zorcore::UTF16to8(pluginFolder_).c_str());
            ok = false;
        } else if (std::find(active.begin(), active.end(), plugin) == active.end()) {
            active.push_back(plugin);
        }
    }
    for (const std::string& id : options_.deactivate) {
        const auto before = active.size();
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](const ControlSurfacePluginPtr& p) { return IDOf(p) == id; }),
                     active.end());
        // An unchanged size means nothing matched, so deactivating a device that was not active
        // counts as an error.
        if (active.size() == before) {
            std::fprintf(stderr, "zorrefapp: no active device with identifier %s\n", id.c_str());
            ok = false;
        }
    }
    // An unchanged list is not set again, which spares the devices a pointless change.
    if (active != registry.GetActivePlugins())
        registry.SetActivePlugins(active);
    return ok;
}

// Rebuilds the options that would alter stored settings as one readable text, for example
// "--activate A, --isolate A". Run quotes it when it refuses them, and SaveChanges reads an empty
// result as a run that asked for no change. The OSC port is not part of it, so SaveChanges checks
// that separately.
std::string RefApplication::StoredChangesAsked() const
{
    std::string asked;
    const auto add = [&](const char* option, const std::string& value) {
        asked += (asked.empty() ? "" : ", ") + std::string(option) + " " + value;
    };
    for (const std::string& id : options_.activate)
        add("--activate", id);
    for (const std::string& id : options_.deactivate)
        add("--deactivate", id);
    for (const std::string& id : options_.isolate)
        add("--isolate", id);
    for (const std::string& id : options_.inProcess)
        add("--in-process", id);
    for (const auto& [id, text] : options_.deviceSettings)
        add("--device-settings", id + "=" + text);
    for (const auto& [button, command] : options_.assignButtons)
        add("--assign-button", button + "=" + command);
    return asked;
}

// Prints one tab-separated row per device: identifier, name, active or inactive, state, and a
// status if there is one. Three passes cover the registry's known plug-ins, active devices outside
// that list, and stored identifiers without a module.
void RefApplication::ListDevices() const
{
    ControlSurfacePluginHost& registry = ControlSurfacePluginHost::GetInstance();
    const RefHost::PluginList active = registry.GetActivePlugins();
    // Loaded is tested first, so an old problem text cannot hide a working device. An active
    // device that is not loaded and gives no error reads "failed: not loaded", because ProblemOf
    // supplies that text; an inactive one is passed an empty problem and reads "not loaded".
    const auto stateOf = [&](const ControlSurfacePluginPtr& plugin, const std::string& problem) -> std::string {
        if (plugin->IsLoaded())
            return plugin->RunsInOwnProcess() ? "loaded in its own process" : "loaded";
        if (problem.empty())
            return "not loaded";
        return (registry.IsStopped(plugin) ? "stopped: " : "failed: ") + problem;
    };
    for (auto it = registry.PluginBegin(); it != registry.PluginEnd(); ++it) {
        // A module that names itself with nothing is not a device anyone could pick.
        if ((*it)->GetPluginID().empty())
            continue;
        const bool isActive = std::find(active.begin(), active.end(), *it) != active.end();
        // What the device says about itself, as a fifth column when it says anything.
        const std::string status = zorcore::UTF16to8((*it)->GetStatusText());
        std::fprintf(out_, "%s\t%s\t%s\t%s%s%s\n", IDOf(*it).c_str(),
                     zorcore::UTF16to8((*it)->GetPluginDisplayString()).c_str(), isActive ? "active" : "inactive",
                     stateOf(*it, isActive ? ProblemOf(*it) : std::string()).c_str(), status.empty() ? "" : "\t",
                     status.c_str());
    }
    // Active devices whose module is gone, and those outside the folder's list.
    for (const ControlSurfacePluginPtr& plugin : active) {
        // Devices already printed by the first pass are skipped here, so none gets two rows.
        if (std::find(registry.PluginBegin(), registry.PluginEnd(), plugin) == registry.PluginEnd() &&
            !plugin->GetPluginID().empty())
            std::fprintf(out_, "%s\t%s\tactive\t%s\n", IDOf(plugin).c_str(),
                         zorcore::UTF16to8(plugin->GetPluginDisplayString()).c_str(),
                         stateOf(plugin, ProblemOf(plugin)).c_str());
    }
    // Only the identifier is known here, so the name column holds "-" to keep the columns in
    // place.
    for (const zorcore::UString& id : registry.GetSettingsLoadReport().missingActivePluginIDs) {
        if (!id.empty())
            std::fprintf(out_, "%s\t-\tactive\tmissing: no module in %s\n", zorcore::UTF16to8(id).c_str(),
                         zorcore::UTF16to8(pluginFolder_).c_str());
    }
    std::fflush(out_);
}

// Empty means loaded. For a device that is not loaded the text is never empty, so callers can
// print it without a check of their own.
std::string RefApplication::ProblemOf(const ControlSurfacePluginPtr& plugin) const
{
    if (plugin->IsLoaded())
        return {};
    const std::string& error = plugin->GetLoadError();
    return error.empty() ? "not loaded" : error;
}

// Gives text such as "A (not loaded), B (module missing)", or an empty string when every active
// device is loaded and none is missing. StatusLine relies on the empty result to leave the whole
// part out.
std::string RefApplication::NotConnectedSummary() const
{
    ControlSurfacePluginHost& registry = ControlSurfacePluginHost::GetInstance();
    std::string summary;
    const auto add = [&](const std::string& id, const std::string& why) {
        summary += (summary.empty() ? "" : ", ") + (id.empty() ? std::string("?") : id) + " (" + why + ")";
    };
    for (const ControlSurfacePluginPtr& plugin : registry.GetActivePlugins())
        if (!plugin->IsLoaded())
            add(IDOf(plugin), ProblemOf(plugin));
    for (const zorcore::UString& id : registry.GetSettingsLoadReport().missingActivePluginIDs)
        add(zorcore::UTF16to8(id), "module missing");
    return summary;
}

// Goes to stderr, apart from the results written to out_, and is flushed so that it shows at once.
void RefApplication::Notice(const std::string& text) const
{
    std::fprintf(stderr, "zorrefapp: %s\n", text.c_str());
    std::fflush(stderr);
}

void RefApplication::ReportSettingsLoad() const
{
    using State = zorcontrolsurfacehost::SettingsLoadReport::State;
    const auto& report = ControlSurfacePluginHost::GetInstance().GetSettingsLoadReport();
    const std::string file = zorcore::UTF16to8(report.file);
    switch (report.state) {
    case State::Unreadable:
        Notice("settings file " + file + " could not be read (" + report.reason +
               "): starting without stored devices; the file is left as it is and no settings are saved");
        break;
    case State::Damaged:
        Notice("settings file " + file + " is damaged or of an unknown kind (" + report.reason +
               "): starting without stored devices; before settings are saved again it is kept beside "
               "itself as a .damaged copy");
        break;
    case State::NotRegularFile:
        Notice("settings file " + file + " cannot be used (" + report.reason +
               "): starting without stored devices; no settings are saved");
        break;
    // The remaining states need no warning. A missing file, for one, is handled by Run as a first
    // start.
    default:
        break;
    }
    // Tested apart from the state, because the folder can be locked whether or not the file itself
    // was readable.
    if (report.lockedByAnotherProcess)
        Notice("another program is using the preferences folder " +
               zorcore::UTF16to8(zorcore::Dir::PrefDir().FullPath()) +
               ": settings are read but this zorrefapp saves none");
}

void RefApplication::ReportPluginProblems() const
{
    ControlSurfacePluginHost& registry = ControlSurfacePluginHost::GetInstance();
    for (const auto& rejected : registry.GetRejectedModules())
        Notice("module " + zorcore::UTF16to8(rejected.path) + " not loaded: " + rejected.reason);
    // ListDevices leaves such a module out, so this notice is the only sign of why it does not
    // appear.
    for (auto it = registry.PluginBegin(); it != registry.PluginEnd(); ++it)
        if ((*it)->IsLoaded() && (*it)->GetPluginID().empty())
            Notice("module " + zorcore::UTF16to8((*it)->GetPath()) + " reports no identifier; it is not offered");
    for (const ControlSurfacePluginPtr& plugin : registry.GetActivePlugins())
        if (!plugin->IsLoaded())
            Notice("active device " + IDOf(plugin) + " (" + zorcore::UTF16to8(plugin->GetPath()) +
                   ") failed to load: " + ProblemOf(plugin) + "; it stays active");
    for (const zorcore::UString& id : registry.GetSettingsLoadReport().missingActivePluginIDs)
        Notice("active device " + zorcore::UTF16to8(id) + " has no module in " + zorcore::UTF16to8(pluginFolder_) +
               "; it stays stored and connects when its module is back");
}

// Once a write has failed, later calls do nothing.
void RefApplication::Print(const char* text)
{
    if (outputClosed_)
        return;
    std::fputs(text, out_);
    // The flush forces the write now. Without it the text could sit in the buffer and a closed
    // reader would go unnoticed for a while.
    if (std::fflush(out_) != 0 || std::ferror(out_)) {
        outputClosed_ = true;
        // Ends the run the way a signal does, so the settings are still saved on the way out.
        gInterrupted = 1;
    }
}

// Builds the device list editor in a window of its own, renders it to a PNG and closes the window
// again. It needs the registry already set up, and a false result makes Run return 2.
bool RefApplication::WriteEditorPicture() const
{
    // The panel at the size the application's preferences window gives it.
    constexpr float kWidth = 377.0f;
    constexpr float kHeight = 189.0f;
    const Quillo::SupplierInterface* supplier = &Quillo::Supplier::Default();
    zorcore::RefPtr<zorui::OS_Window> window(new zorui::OS_Window(u"Control Surfaces"));
    window->UI_SetDrawSupplier(supplier);
    window->UI_SetLocalRect({0, 0, kWidth, kHeight});
    window->UI_AppendChild(zorcore::RefPtr<zorcontrolsurfacehost::ControlSurfaceListEditor>(
        new zorcontrolsurfacehost::ControlSurfaceListEditor(supplier, RefAssignableCommands())));
    window->OS_Open();
    const bool written = Quillo::RenderToPNG(*window, static_cast<int>(kWidth), static_cast<int>(kHeight),
                                             options_.editorPicture, supplier);
    window->OS_Close();
    if (written)
        std::fprintf(out_, "device list editor written to %s\n", options_.editorPicture.c_str());
    else
        std::fprintf(stderr, "zorrefapp: could not write %s\n", options_.editorPicture.c_str());
    std::fflush(out_);
    return written;
}

// Builds the line RunLoop shows: transport, selected channel, last command and connection count,
// then what the devices report and which are not connected.
std::string RefApplication::StatusLine() const
{
    const ProjectModel& model = host_->Model();
    const TransportSnapshot transport = model.GetTransport();
    // Recording wins over paused and paused over playing, and winding replaces them all below. The
    // words are padded to four characters so the rest of the line does not shift when the state
    // changes.
    const char* state = transport.recording ? "REC " : transport.paused ? "PAUS" : transport.playing ? "PLAY" : "STOP";
    if (transport.forwarding)
        state = "FFWD";
    else if (transport.rewinding)
        state = "REW ";
    ChannelSnapshot selected;
    model.GetChannel(model.GetSelected(), selected);
    const std::string last = model.GetLastCommand();
    // snprintf cuts the text to fit, so a very long name cannot overrun the buffer. The device
    // parts of open length are added to a std::string afterwards and are not cut.
    char line[256];
    std::snprintf(line, sizeof line, "%s %s%s | ch %u %s fader %.2f | last command: %s | surfaces %zu", state,
                  ProjectModel::FormatTimecode(transport.position).c_str(), transport.cycle ? " cyc" : "",
                  selected.id - ProjectModel::kFirstChannelID + 1, selected.name.c_str(), selected.fader,
                  last.empty() ? "-" : last.c_str(), host_->ConnectionCount());
    std::string status(line);
    // What a device says about itself, after its name ("OSC Control Surface: refused 3 packets
    // from 1 client").
    for (const ControlSurfacePluginPtr& plugin : ControlSurfacePluginHost::GetInstance().GetActivePlugins())
        if (const std::string text = zorcore::UTF16to8(plugin->GetStatusText()); !text.empty())
            status += " | " + zorcore::UTF16to8(plugin->GetPluginDisplayString()) + ": " + text;
    const std::string notConnected = NotConnectedSummary();
    return notConnected.empty() ? status : status + " | not connected: " + notConnected;
}

// Runs the event loop in short slices and, between them, checks for a stop, saves and prints. It
// ends on gInterrupted or, when seconds is above zero, at the time limit; zero means no limit.
void RefApplication::RunLoop()
{
    using Clock = std::chrono::steady_clock;
    const bool tty = ::isatty(::fileno(out_)) != 0;
    const Clock::time_point start = Clock::now();
    const auto limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.seconds));
    // Set ten seconds back so the first pass already prints, instead of waiting a full second.
    Clock::time_point lastPrinted = start - std::chrono::seconds(10);
    Clock::time_point lastSaved = start;
    // Changes reach the disk within this, so a crash loses no more than its last second.
    constexpr auto kSaveInterval = std::chrono::seconds(1);
    zorcore::EventLoop& loop = zorcore::EventLoop::Current();
    while (!gInterrupted) {
        const Clock::time_point now = Clock::now();
        if (options_.seconds > 0 && now - start >= limit)
            break;
        // The slice bounds how long a stop request waits for the loop to look at it.
        auto slice = std::chrono::milliseconds(100);
        if (options_.seconds > 0)
            slice = std::min(slice, std::chrono::duration_cast<std::chrono::milliseconds>(limit - (now - start)) +
                                        std::chrono::milliseconds(1));
        loop.RunFor(slice);
        if (Clock::now() - lastSaved >= kSaveInterval) {
            // The result is ignored because SaveChanges reports the first failure itself and the
            // next second tries again.
            lastSaved = Clock::now();
            (void)SaveChanges(false);
        }
        // A live line on a terminal; one line a second into a file or pipe.
        if (tty) {
            // The carriage return goes back to the start of the line and the escape sequence
            // clears it, so a shorter status leaves no tail of a longer one.
            Print(("\r\033[K" + StatusLine()).c_str());
        } else if (Clock::now() - lastPrinted >= std::chrono::seconds(1)) {
            lastPrinted = Clock::now();
            Print((StatusLine() + "\n").c_str());
        }
    }
    if (tty)
        Print("\n");
}

// Reads the model through host_, so it must run before host_ is released. Unlike StatusLine, it
// prints the selected channel as its raw id.
void RefApplication::PrintFinalState() const
{
    const ProjectModel& model = host_->Model();
    const TransportSnapshot transport = model.GetTransport();
    std::fprintf(out_, "transport: %s position %s record %d cycle %d\n", transport.playing ? "playing" : "stopped",
                 ProjectModel::FormatTimecode(transport.position).c_str(), transport.recording ? 1 : 0,
                 transport.cycle ? 1 : 0);
    std::fprintf(out_, "selected: %u\n", model.GetSelected());
    for (const ChannelSnapshot& channel : model.GetChannels())
        std::fprintf(out_, "channel %u \"%s\" fader %.3f mute %d solo %d rec %d pan %.3f send1 %.3f %s send2 %.3f %s eq %.3f %.3f %.3f\n",
                     channel.id, channel.name.c_str(), channel.fader, channel.mute ? 1 : 0, channel.solo ? 1 : 0,
                     channel.recordArm ? 1 : 0, channel.pan, channel.sendLevel[0], channel.sendOn[0] ? "on" : "off",
                     channel.sendLevel[1], channel.sendOn[1] ? "on" : "off", channel.eq[0], channel.eq[1], channel.eq[2]);
    const std::string last = model.GetLastCommand();
    std::fprintf(out_, "last command: %s\n", last.empty() ? "-" : last.c_str());
    std::fflush(out_);
}

// Saves the button file first, then the registry's settings, and returns false if either fails.
// During the run a failure of each kind is told once, not every second; at exit it is told again,
// since that is the last chance to save.
bool RefApplication::SaveChanges(bool atExit)
{
    ControlSurfacePluginHost& registry = ControlSurfacePluginHost::GetInstance();
    bool saved = true;
    if (buttonFile_) {
        std::string message;
        if (!buttonFile_->SaveIfChanged(*host_, message, atExit)) {
            saved = false;
            if (atExit || !buttonFailureShown_)
                Notice(message);
            buttonFailureShown_ = true;
        }
    }
    // Brings the devices' current settings into the registry, so it must come before the write
    // below, which stores what the registry holds.
    registry.SaveActivePluginSettings();
    const auto& report = registry.GetSettingsLoadReport();
    // A run that only lists asked for no change: what it learned (the module cache, a first
    // start's defaults) stays in memory, and the next run learns it again.
    const bool onlyLooks = options_.listDevices && !options_.oscPort && StoredChangesAsked().empty();
    try {
        if (!onlyLooks)
            (void)registry.SaveSettingsIfChanged();
    } catch (const zorcore::Error& error) {
        // A second instance was told at start that it saves nothing.
        if (!report.lockedByAnotherProcess) {
            saved = false;
            if (atExit || !settingsFailureShown_)
                Notice(std::string("settings not saved: ") + error.what());
            settingsFailureShown_ = true;
        }
    }
    // Looked at after the save attempt, because the damaged file is set aside only when settings
    // are about to be written again.
    if (!report.keptCopy.empty() && !keptCopyShown_) {
        keptCopyShown_ = true;
        Notice("the damaged settings file was kept as " + zorcore::UTF16to8(report.keptCopy));
    }
    return saved;
}

// Saves while the devices are still there to be asked for their settings, then stops the host,
// then ends the registry. host_ itself stays, as Run still reads the model from it.
bool RefApplication::Shutdown()
{
    const bool saved = SaveChanges(true);
    host_->Stop();
    ControlSurfacePluginHost::GetInstance().Terminate();
    return saved;
}

// Without a window, returns 0 when all went well, 2 when a request could not be met and 3 when
// only the final save failed. In a window run the window's own result takes the place of 0.
int RefApplication::Run()
{
    ResolveFolders();
    InstallSignalHandlers();
    // The host must exist before the registry is given its callback, because
    // OnActivePluginsChanged uses host_ without a check.
    host_ = zorcore::RefPtr<RefHost>(new RefHost(options_.channels));
    host_->SetNoticeHandler([this](const std::string& text) { Notice(text); });

    ControlSurfacePluginHost& registry = ControlSurfacePluginHost::GetInstance();
    registry.Initialize(kHostID, PKBroker_GetBasicSuite(), zorcore::Dir(pluginFolder_),
                        [this](const RefHost::PluginList& active) { OnActivePluginsChanged(active); });
    zorcontrolsurfacehost::RegisterHostSuites();
    // Filled before LoadSettings so that it is ready whenever the callback comes for a stored
    // device.
    pendingDeviceSettings_ = options_.deviceSettings;
    registry.LoadSettings();
    // Starts only after the settings are read: the watch can save the registry, and a registry
    // that had not yet loaded could replace the stored file. It lasts until Run returns, so a
    // device that hangs during Shutdown is covered too.
    const HeldStopWatch heldStop;
    ReportSettingsLoad();
    if (registry.GetSettingsLoadReport().lockedByAnotherProcess) {
        // Known before anything is changed: refused like an unknown device, not run and lost at exit.
        if (const std::string asked = StoredChangesAsked(); !asked.empty()) {
            Notice(asked + ": refused, nothing changed: another program is using the preferences folder " +
                   zorcore::UTF16to8(zorcore::Dir::PrefDir().FullPath()) +
                   ", so the change could not be saved (end that program, or give another --prefs)");
            (void)Shutdown();
            host_.reset();
            return 2;
        }
    }

    if (registry.GetSettingsLoadReport().state == zorcontrolsurfacehost::SettingsLoadReport::State::NoFile) {
        // Nothing is known yet: look at every module once and start with the OSC surface on.
        if (options_.oscPort)
            firstRunOscSettings_ =
                "port=" + (*options_.oscPort ? std::to_string(*options_.oscPort) : std::string("auto")) + "\n";
        if (ControlSurfacePluginPtr osc = FindOrDiscoverPlugin(kOscPluginID)) {
            RefHost::PluginList active = registry.GetActivePlugins();
            if (std::find(active.begin(), active.end(), osc) == active.end()) {
                active.push_back(osc);
                // The callback picks up firstRunOscSettings_ for the newly active device, which is
                // why the text was prepared above.
                registry.SetActivePlugins(active);
            }
        } else {
            // Not an error: a folder of other devices is fine; they are activated by choice.
            const std::string folder = zorcore::UTF16to8(pluginFolder_);
            if (options_.activate.empty()) {
                std::fprintf(out_, "First start: %s holds no OSC surface, so no device is activated (--activate ID "
                                   "activates one)\n",
                             folder.c_str());
            } else {
                std::string ids;
                for (const std::string& id : options_.activate)
                    ids += (ids.empty() ? "" : ", ") + id;
                std::fprintf(out_, "First start: %s holds no OSC surface; activating the devices given with --activate "
                                   "instead (%s)\n",
                             folder.c_str(), ids.c_str());
            }
        }
        // Dropped whether used or not, so an OSC device activated later does not receive them.
        firstRunOscSettings_.clear();
    }

    int exitCode = ApplyActivationOptions() ? 0 : 2;
    // Delivered entries were removed by the callback, so each one left belongs to a device that is
    // either active but not loaded or not active at all.
    for (const auto& [id, text] : pendingDeviceSettings_) {
        const RefHost::PluginList active = registry.GetActivePlugins();
        const auto plugin = std::find_if(active.begin(), active.end(),
                                         [&](const ControlSurfacePluginPtr& p) { return IDOf(p) == id; });
        if (plugin != active.end())
            std::fprintf(stderr, "zorrefapp: device %s is active but not loaded (%s); its settings were not applied\n",
                         id.c_str(), (*plugin)->GetLoadError().empty() ? "stopped" : (*plugin)->GetLoadError().c_str());
        else
            std::fprintf(stderr, "zorrefapp: device %s is not active; its settings were not applied\n", id.c_str());
        exitCode = 2;
    }
    // These were just reported as not applied, so a device that comes back later must not get them
    // after all.
    pendingDeviceSettings_.clear();
    ReportPluginProblems();
    if (!options_.buttonFile.empty()) {
        // Loaded before the --assign-button options, so an assignment from the command line is
        // made on top of the stored ones.
        buttonFile_.emplace(options_.buttonFile);
        if (const std::string message = buttonFile_->Load(*host_); !message.empty())
            Notice(message);
    }
    for (const auto& [button, command] : options_.assignButtons) {
        // The command is checked before the button, so a mistyped command is answered with the
        // list of commands. AssignButton returning 0 means no connected surface has that button.
        if (!FindRefCommand(command)) {
            std::fprintf(stderr, "zorrefapp: --assign-button %s=%s: no command %s; the commands are: %s\n",
                         button.c_str(), command.c_str(), command.c_str(), RefCommandIDs().c_str());
            exitCode = 2;
        } else if (host_->AssignButton(zorcore::UTF8to16(button), zorcore::UTF8to16(command)) == 0) {
            std::string buttons;
            for (const std::string& id : host_->ButtonIDs())
                buttons += (buttons.empty() ? "" : ", ") + id;
            std::fprintf(stderr, "zorrefapp: --assign-button %s=%s: no connected surface has a button %s; %s%s\n",
                         button.c_str(), command.c_str(), button.c_str(),
                         buttons.empty() ? "no connected surface has user buttons" : "the buttons are: ",
                         buttons.c_str());
            exitCode = 2;
        }
    }

    // --list-devices with --seconds runs that long first, so the list shows what the devices
    // say after a run.
    const bool listAfterRun = options_.listDevices && options_.seconds > 0 && options_.editorPicture.empty();
    // With --list-devices and no time limit nothing runs, with --seconds 5 it runs and lists
    // afterwards, and an editor picture rules out a run in either case.
    const bool runs = (!options_.listDevices || listAfterRun) && options_.editorPicture.empty();
    if (options_.listDevices && !listAfterRun)
        ListDevices();
    if (!options_.editorPicture.empty() && !WriteEditorPicture())
        exitCode = 2;
    // A request that failed above keeps the run from starting, so a script sees the error at once.
    // The final state is still printed, as that depends on runs alone.
    if (runs && exitCode == 0 && options_.window) {
#ifdef ZOR_REFAPP_HAS_WINDOW
        // The same saving and signals as the terminal's loop.
        auto lastSaved = std::chrono::steady_clock::now();
        exitCode = RefMainWindow::RunUntilClosed(*host_, options_.seconds, stderr, [&] {
            if (std::chrono::steady_clock::now() - lastSaved >= std::chrono::seconds(1)) {
                lastSaved = std::chrono::steady_clock::now();
                (void)SaveChanges(false);
            }
            // A false result tells the window to end, so Ctrl-C closes it as it ends the terminal
            // loop.
            return !gInterrupted;
        });
#else
        std::fprintf(stderr, "zorrefapp: --window: built without the X11 window backend\n");
        exitCode = 2;
#endif
    } else if (runs && exitCode == 0) {
        RunLoop();
    }
    // Listed before Shutdown, while the devices are still loaded and can give their status.
    if (listAfterRun)
        ListDevices();

    // A failed save does not replace an earlier error code.
    if (!Shutdown() && exitCode == 0)
        exitCode = 3;
    if (runs)
        PrintFinalState();
    // Released only now, since PrintFinalState above still reads the model.
    host_.reset();
    return exitCode;
}

} // namespace zorrefapp

#pragma once

#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>
#include <zorcontrolsurfacehost/Export.h>
#include <zorcontrolsurfacehost/SettingsLoadReport.h>

#include <pkbroker/PKSuites.h>
#include <zorcore/Dir.h>
#include <zorcore/Executor.h>
#include <zorcore/PropList.h>
#include <zorcore/UString.h>

#include <boost/function.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorui {
class OS_ResourceManager;
}
namespace zorcore {
class File;
}

namespace zorcontrolsurfacehost {

// The process-wide registry of control-surface plug-ins: walks the plug-in folder, keeps
// every plug-in found and the active ones, loads and unloads them, forwards suspend and
// resume, and keeps the settings file "ControlSurface/ControlSurfaceSettings.xml" of the
// preferences folder. Main thread only; takes no locks. Never connects a plug-in: that is
// the application's, in its change callback.
class MainThreadWatch;

class ZORCSH_API ControlSurfacePluginHost {
public:
    using PluginList = std::vector<ControlSurfacePluginPtr>;
    using ChangeCallback = boost::function<void(const PluginList& activePlugins)>;

    static ControlSurfacePluginHost& GetInstance();

    ControlSurfacePluginHost(const ControlSurfacePluginHost&) = delete;
    ControlSurfacePluginHost& operator=(const ControlSurfacePluginHost&) = delete;

    // Binds the suite broker, remembers the folder, makes the resource manager for the
    // library's layouts, publishes the string suite and stores the callback. Neither reads
    // settings nor walks the folder.
    void Initialize(unsigned long hostID, const PKBasicSuite* basicSuite, const zorcore::Dir& pluginFolder,
                    ChangeCallback changeCallback);

    // Rebuilds the list of all plug-ins from the folder (not its subfolders). Modules known
    // from the settings cache are not loaded; others are loaded (and stay loaded) only with
    // loadNew, else left out.
    void EnumeratePlugins(bool loadNew);
    // Module files of the last walk that are not in the list because they could not be
    // loaded (or, in a walk that loads nothing new, that the loader could not even map).
    struct RejectedModule {
        zorcore::UString path;
        std::string reason;
    };
    const std::vector<RejectedModule>& GetRejectedModules() const { return rejected_; }
    PluginList::const_iterator PluginBegin() const { return plugins_.begin(); }
    PluginList::const_iterator PluginEnd() const { return plugins_.end(); }

    PluginList GetActivePlugins() const { return active_; }
    // Replaces the active list: loads the new ones with their stored settings, records their
    // identifiers, calls the change callback, then unloads the plug-ins that left. The same
    // objects in the same order are no change at all.
    void SetActivePlugins(const PluginList& plugins);
    void LoadActivePlugins();

    void ApplicationSuspended();
    void ApplicationResumed();

    unsigned long GetHostID() const { return hostID_; }

    // Empties the active list (telling the application), unloads every plug-in and drops
    // the resource manager. Saves nothing.
    void Terminate();

    // Reads the settings file (an unreadable or unversioned one counts as empty), walks the
    // folder without loading and restores the stored active plug-ins. A stored active
    // plug-in whose module lost its cache entry (another plug-in folder was used meanwhile)
    // is found again by its module's file name: only that module is loaded to ask it.
    // Takes the settings folder's lock: while another process holds it, nothing is saved.
    void LoadSettings();
    // What the last LoadSettings found; see SettingsLoadReport.
    const SettingsLoadReport& GetSettingsLoadReport() const { return report_; }
    // Writes the settings list to the file atomically, through a link to the file it names;
    // throws zorcore::Error on failure. Refused (throws, the file untouched) while another
    // process holds the settings folder, and when the file could not be read at load for
    // another reason than damage (no permission, not a regular file). A damaged file is
    // first kept beside itself as "ControlSurfaceSettings.xml.damaged" (-2, -3... when that
    // exists); the report names the copy.
    void SaveSettings();
    // SaveSettings, but only when the settings list differs from what the file holds (as
    // read by LoadSettings or last written). Returns whether it wrote.
    bool SaveSettingsIfChanged();
    // Copies each active plug-in's current, non-empty settings text into the settings list.
    void SaveActivePluginSettings();

    // Whether a device runs in a bridge process of its own, so that its crash cannot take the
    // application down. Stored with the device's settings (the key "RunInOwnProcess"; absent
    // means in process). Changing it for an active device reloads the device that way: the
    // change callback hears the active list without it, then with it again.
    bool GetRunInOwnProcess(const zorcore::UString& id) const;
    void SetRunInOwnProcess(const zorcore::UString& id, bool ownProcess);
    // A device in its own process whose process ends or stops answering is stopped: the change
    // callback hears the active list without it (the application disconnects it), it stays
    // active and stored, IsLoaded turns false and GetLoadError says why and what happens next.
    // It is restarted on the main thread's event loop after 0.25 s, then 0.5 s, 1 s... up to
    // kMaxRestarts times in a row; a restart that loads makes the callback hear it again. A
    // device that ran kStableSeconds before it stopped starts counting afresh.
    static constexpr int kMaxRestarts = 5;
    static constexpr int kStableSeconds = 60;
    static constexpr std::uint32_t kFirstRestartDelayMs = 250;
    bool IsStopped(const ControlSurfacePluginPtr& plugin) const;

    // Safe start. LoadSettings reads what the last run left beside the settings file: a device
    // that crashed the application in process is named on stderr and runs in a process of its
    // own from then on (stored; SetRunInOwnProcess(id, false) switches it back). From then on a
    // crash inside a device's code is noted there, and a main thread held in a device's code
    // for more than a few seconds is named on stderr.
    // The device (its name and identifier) the main thread is held in now, empty when it runs
    // its loop. Any thread: an application whose main thread is held can still save with
    // SaveSettings from another thread (nothing else changes the settings meanwhile) and end.
    std::string GetDeviceHoldingMainThread() const;

    // The resource manager over this library's module made by Initialize; null before it
    // and after Terminate. The panels load their layouts through it.
    const zorui::OS_ResourceManager* GetResourceManager() const;

private:
    friend struct ControlSurfacePluginHostTestAccess;

    ControlSurfacePluginHost();
    ~ControlSurfacePluginHost();

    ControlSurfacePluginPtr GetPluginForID(const zorcore::UString& id) const;
    // The walk; modules without a cache entry whose file name is in probeNames are loaded to
    // learn their identifier even without loadNew, and unloaded again unless wanted.
    void WalkPluginFolder(bool loadNew, const std::vector<zorcore::UString>& probeNames,
                          const std::vector<zorcore::UString>& wantedIDs);
    void ReadSettingsFile(const zorcore::File& file);
    void LockSettingsFolder(const zorcore::File& file);
    std::string SettingsText();

    std::vector<zorcore::UString> GetActivePluginIDsFromSettings() const;
    void SetActivePluginIDsToSettings(const std::vector<zorcore::UString>& ids);
    void ForgetAbsentActivePluginIDs(const std::vector<zorcore::UString>& activeIDs);
    zorcore::UString GetSettingsForPluginID(const zorcore::UString& id);
    void SetSettingsForPluginID(const zorcore::UString& id, const zorcore::UString& settings);
    zorcore::PropList* GetSettingsListForPlugInID(const zorcore::UString& id);
    zorcore::PropList* GetListOfPluginSettings();
    zorcore::PropList* GetSettingsPluginList();

    // Devices in their own process.
    struct StopState {
        int restarts = 0;
        bool stopped = false;
        std::chrono::steady_clock::time_point started;
    };
    PluginList WithoutStopped(const PluginList& plugins) const;
    ControlSurfacePluginPtr FindActive(const ControlSurfacePlugin* plugin) const;
    void PrepareLoad(const ControlSurfacePluginPtr& plugin);
    void OnPluginStopped(const ControlSurfacePlugin* plugin);
    void RestartPlugin(const ControlSurfacePlugin* plugin);
    void ScheduleRestart(const ControlSurfacePluginPtr& plugin);
    void ReloadPlugin(const ControlSurfacePluginPtr& plugin);
    void IsolateDevicesThatCrashed(const zorcore::File& settingsFile);
    void NameDevicesForWatch();

    unsigned long hostID_ = 1;
    zorcore::ExecutorPtr mainExecutor_;
    // Work posted to the main loop (a stop to handle, a restart due) holds this weakly and
    // does nothing once Terminate or the destructor let it go: it may come due after either.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    std::unordered_map<const ControlSurfacePlugin*, StopState> stops_;
    // The restarts' clock and first pause: tests move the one and shorten the other.
    std::function<std::chrono::steady_clock::time_point()> clock_ = [] { return std::chrono::steady_clock::now(); };
    std::uint32_t firstRestartDelayMs_ = kFirstRestartDelayMs;
    const ControlSurfacePlugin* reloading_ = nullptr;
    zorcore::Dir pluginFolder_;
    PluginList plugins_;
    PluginList active_;
    ChangeCallback changeCallback_;
    zorcore::PropList settings_;
    bool suspended_ = false;
    std::unique_ptr<zorui::OS_ResourceManager> resourceManager_;
    std::unique_ptr<MainThreadWatch> watch_;
    mutable std::mutex watchMutex_; // watch_ itself, read from any thread
    SettingsLoadReport report_;
    std::vector<RejectedModule> rejected_;
    // The settings list's text as the file holds it; SaveSettingsIfChanged compares with it.
    std::string savedText_;
    bool savedTextKnown_ = false;
    int lockFD_ = -1;
    std::string lockPath_;
};

} // namespace zorcontrolsurfacehost

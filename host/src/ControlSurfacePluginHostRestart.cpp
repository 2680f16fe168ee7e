// The registry's care of devices that run in a process of their own: the stored choice,
// stopping a device whose process ended, and restarting it with growing pauses.
#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <algorithm>
#include <cstdio>

namespace zorcontrolsurfacehost {

namespace {

using zorcore::PropList;
using zorcore::UString;

constexpr const char* kPluginSettingsListKey = "PluginSettingsList";
// Additive: a device without it runs in process, as in files written before it existed.
constexpr const char* kRunInOwnProcessKey = "RunInOwnProcess";

std::string Seconds(std::uint32_t ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g s", ms / 1000.0);
    return text;
}

} // namespace

bool ControlSurfacePluginHost::GetRunInOwnProcess(const UString& id) const
{
    const PropList* all = settings_.GetList(kPluginSettingsListKey);
    const PropList* entry = all ? all->GetList(zorcore::UTF16to8(id)) : nullptr;
    bool ownProcess = false;
    return entry && entry->GetBool(kRunInOwnProcessKey, ownProcess) && ownProcess;
}

void ControlSurfacePluginHost::SetRunInOwnProcess(const UString& id, bool ownProcess)
{
    if (id.empty())
        return;
    PropList* entry = GetSettingsListForPlugInID(id);
    if (ownProcess)
        entry->SetBool(kRunInOwnProcessKey, true);
    else
        entry->RemoveValue(kRunInOwnProcessKey);
    for (const auto& plugin : active_) {
        if (plugin->GetPluginID() != id)
            continue;
        if (plugin->IsLoaded() && plugin->RunsInOwnProcess() != ownProcess) {
            ReloadPlugin(plugin);
        } else if (IsStopped(plugin)) {
            // The user's choice is a fresh start: a stopped device, also one that used up its
            // restarts, runs again now in the home chosen.
            plugin->SetRunsInOwnProcess(ownProcess);
            stops_[plugin.get()].restarts = 0;
            RestartPlugin(plugin.get());
        } else {
            plugin->SetRunsInOwnProcess(ownProcess);
        }
        return;
    }
    for (auto it = plugins_.begin(); it != plugins_.end(); ++it)
        if ((*it)->GetPluginID() == id && !(*it)->IsLoaded())
            (*it)->SetRunsInOwnProcess(ownProcess);
}

bool ControlSurfacePluginHost::IsStopped(const ControlSurfacePluginPtr& plugin) const
{
    const auto found = stops_.find(plugin.get());
    return found != stops_.end() && found->second.stopped;
}

ControlSurfacePluginHost::PluginList ControlSurfacePluginHost::WithoutStopped(const PluginList& plugins) const
{
    PluginList running;
    running.reserve(plugins.size());
    for (const auto& plugin : plugins)
        if (!IsStopped(plugin) && plugin.get() != reloading_)
            running.push_back(plugin);
    return running;
}

ControlSurfacePluginPtr ControlSurfacePluginHost::FindActive(const ControlSurfacePlugin* plugin) const
{
    for (const auto& active : active_)
        if (active.get() == plugin)
            return active;
    return nullptr;
}

void ControlSurfacePluginHost::PrepareLoad(const ControlSurfacePluginPtr& plugin)
{
    const bool ownProcess = GetRunInOwnProcess(plugin->GetPluginID());
    // Loaded here by a folder walk but wanted in its own process (or the other way round).
    if (plugin->IsLoaded() && plugin->RunsInOwnProcess() != ownProcess)
        plugin->Unload();
    plugin->SetRunsInOwnProcess(ownProcess);
    if (!ownProcess || !mainExecutor_)
        return;
    const ControlSurfacePlugin* key = plugin.get();
    zorcore::ExecutorPtr executor = mainExecutor_;
    // Any thread: the registry itself is only touched on its own thread, and only while it lives.
    plugin->SetStopHandler([this, key, executor, alive = std::weak_ptr<const bool>(alive_)] {
        executor->Post([this, key, alive] {
            if (alive.lock())
                OnPluginStopped(key);
        });
    });
}

void ControlSurfacePluginHost::OnPluginStopped(const ControlSurfacePlugin* key)
{
    const ControlSurfacePluginPtr plugin = FindActive(key);
    if (!plugin || !plugin->IsLoaded() || plugin->IsBridgeRunning())
        return;
    // A stop after a long good run is not part of a crash loop.
    const auto [found, first] = stops_.try_emplace(key);
    StopState& state = found->second;
    if (!first && clock_() - state.started >= std::chrono::seconds(kStableSeconds))
        state.restarts = 0;
    // Unloaded first, so that the callback finds it not loaded and why; the application's
    // wrappers' calls meanwhile fail at once.
    plugin->Unload();
    ScheduleRestart(plugin);
    changeCallback_(WithoutStopped(active_));
}

void ControlSurfacePluginHost::ScheduleRestart(const ControlSurfacePluginPtr& plugin)
{
    StopState& state = stops_[plugin.get()];
    state.stopped = true;
    const std::string reason = plugin->loadError_.empty() ? std::string("its process ended") : plugin->loadError_;
    if (state.restarts >= kMaxRestarts || !mainExecutor_) {
        plugin->loadError_ = reason + "; not restarted again after " + std::to_string(kMaxRestarts) + " restarts";
        return;
    }
    const std::uint32_t delay = firstRestartDelayMs_ << state.restarts;
    ++state.restarts;
    plugin->loadError_ = reason + "; restart " + std::to_string(state.restarts) + " of " +
                         std::to_string(kMaxRestarts) + " in " + Seconds(delay);
    const ControlSurfacePlugin* key = plugin.get();
    mainExecutor_->PostDelayed(
        [this, key, alive = std::weak_ptr<const bool>(alive_)] {
            if (alive.lock())
                RestartPlugin(key);
        },
        delay);
}

void ControlSurfacePluginHost::RestartPlugin(const ControlSurfacePlugin* key)
{
    const ControlSurfacePluginPtr plugin = FindActive(key);
    if (!plugin || !IsStopped(plugin) || plugin->IsLoaded())
        return;
    PrepareLoad(plugin);
    if (!plugin->Load(hostID_)) {
        ScheduleRestart(plugin);
        return;
    }
    // What the host last gave to or read from the device before its process died, else the stored text.
    const UString kept = plugin->KeptSettings();
    const UString settings = kept.empty() ? GetSettingsForPluginID(plugin->GetPluginID()) : kept;
    if (!settings.empty())
        plugin->SetSettings(settings);
    stops_[key].stopped = false;
    stops_[key].started = clock_();
    changeCallback_(WithoutStopped(active_));
}

void ControlSurfacePluginHost::ReloadPlugin(const ControlSurfacePluginPtr& plugin)
{
    const UString id = plugin->GetPluginID();
    // What the plug-in holds now goes with it into its new home.
    if (const UString current = plugin->GetSettings(); !current.empty())
        SetSettingsForPluginID(id, current);
    reloading_ = plugin.get();
    changeCallback_(WithoutStopped(active_));
    plugin->Unload();
    PrepareLoad(plugin);
    if (plugin->Load(hostID_)) {
        const UString settings = GetSettingsForPluginID(id);
        if (!settings.empty())
            plugin->SetSettings(settings);
    }
    stops_.erase(plugin.get());
    reloading_ = nullptr;
    changeCallback_(WithoutStopped(active_));
}

} // namespace zorcontrolsurfacehost

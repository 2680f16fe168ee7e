#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include "DeviceCrashGuard.h"
#include "MainThreadWatch.h"

#include "PluginIDIndex.h"

#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <zorcore/BinaryEncoding.h>
#include <zorcore/Error.h>
#include <zorcore/File.h>
#include <zorcore/PlatformByteStream.h>
#include <zorcore/SafeSave.h>
#include <zorui/OS_ResourceManager.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace zorcontrolsurfacehost {

namespace {

using zorcore::PropList;
using zorcore::UString;

// Any address inside this library names its module for the resource manager.
const char kModuleAnchor = 0;

constexpr const char* kSettingsVersionKey = "SettingsVersion";
constexpr const char* kPluginListKey = "PluginList";
constexpr const char* kPluginSettingsListKey = "PluginSettingsList";
constexpr const char* kActivePluginIDsKey = "ActivePluginIDs";
constexpr const char* kIDKey = "ID";
constexpr const char* kNameKey = "Name";
constexpr const char* kPluginSettingsKey = "PluginSettings";
constexpr const char* kActivePluginIDPrefix = "PluginID";
// Beside "PluginSettings": the module file an active plug-in was last loaded from, so that it
// is found again after its cache entry went (another plug-in folder was used meanwhile).
constexpr const char* kModulePathKey = "ModulePath";
// Active plug-ins whose module was not in the folder at the last start: kept so that they are
// active again once their module is back, whichever folder the runs between used.
constexpr const char* kAbsentActivePluginIDsKey = "AbsentActivePluginIDs";
constexpr std::uint32_t kSettingsVersion = 1;
constexpr const char* kLockFileName = "ControlSurfaceSettings.lock";
constexpr const char* kKeptCopyTag = "damaged";
constexpr const char* kSaveRefused =
    "$$$/zorcontrolsurfacehost/settings/Error/SaveRefused=The settings file \"^1\" was not saved: ^2";

[[noreturn]] void RefuseSave(const zorcore::File& file, const std::string& why)
{
    zorcore::ThrowError(1, kSaveRefused, 0, 0, false, file.FullPath(), zorcore::UTF8to16(why));
}

std::string DescribeFileType(mode_t mode)
{
    if (S_ISDIR(mode))
        return "it is a folder, not a file";
    if (S_ISFIFO(mode))
        return "it is a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a regular file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a regular file";
    return "it is not a regular file";
}

// A list of identifiers under "PluginID0", "PluginID1"... up to the first gap.
std::vector<UString> ReadIDList(const PropList* list)
{
    std::vector<UString> ids;
    if (!list)
        return ids;
    for (std::size_t index = 0;; ++index) {
        const std::string key = kActivePluginIDPrefix + std::to_string(index);
        if (!list->HasKey(key))
            break;
        // A value of another type reads as an empty identifier, which matches no plug-in.
        UString id;
        list->GetUString(key, id);
        ids.push_back(id);
    }
    return ids;
}

void WriteIDList(PropList& parent, const std::string& key, const std::vector<UString>& ids)
{
    parent.RemoveValue(key);
    PropList* list = parent.CreateList(key);
    for (std::size_t index = 0; index < ids.size(); ++index)
        list->SetUString(kActivePluginIDPrefix + std::to_string(index), ids[index]);
}

// Module files whose names are not UTF-8: the folder walk cannot name them, so they are
// named here, for the user, with the bytes replaced.
std::vector<UString> ModulesWithUnnamableNames(const UString& folder)
{
    std::vector<UString> found;
    const std::string native = zorcore::UTF16to8(folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir)
        return found;
    constexpr std::string_view kExtension = ".mcsrf";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() <= kExtension.size() || name.substr(name.size() - kExtension.size()) != kExtension)
            continue;
        const UString converted = zorcore::UTF8to16(name);
        if (zorcore::UTF16to8(converted) != name)
            found.push_back(folder + (folder.empty() || folder.back() == u'/' ? u"" : u"/") + converted);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

zorcore::UString FileNameOf(const UString& path)
{
    const auto slash = path.rfind(u'/');
    return slash == UString::npos ? path : path.substr(slash + 1);
}

PropList* GetOrCreateList(PropList& parent, const std::string& key)
{
    PropList* list = parent.GetList(key);
    return list ? list : parent.CreateList(key);
}

zorcore::File SettingsFile()
{
    const zorcore::Dir folder = zorcore::Dir::PrefDir().Child(u"ControlSurface");
    if (!folder.Exists())
        folder.Create();
    return zorcore::File(folder, u"ControlSurfaceSettings.xml");
}

// Settings text is stored as the byte-to-text encoding of its UTF-8 form, so any text
// survives the file's XML unchanged.
UString EncodeSettings(const UString& text)
{
    const std::string utf8 = zorcore::UTF16to8(text);
    return zorcore::UTF8to16(zorcore::EncodeBinaryDataToUTF8String(utf8.data(), utf8.size()));
}

UString DecodeSettings(const UString& stored)
{
    std::vector<unsigned char> bytes;
    // A damaged value yields what could be decoded; that is all there is to give.
    (void)zorcore::DecodeBinaryDataFromUTF8String(zorcore::UTF16to8(stored), bytes);
    return zorcore::UTF8to16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A set for membership tests, so that replacing a long active list is not quadratic.
std::unordered_set<const ControlSurfacePlugin*> ActiveSet(const std::vector<ControlSurfacePluginPtr>& plugins)
{
    std::unordered_set<const ControlSurfacePlugin*> set;
    set.reserve(plugins.size());
    for (const auto& plugin : plugins)
        set.insert(plugin.get());
    return set;
}

} // namespace

ControlSurfacePluginHost& ControlSurfacePluginHost::GetInstance()
{
    static ControlSurfacePluginHost instance;
    return instance;
}

ControlSurfacePluginHost::ControlSurfacePluginHost() = default;

ControlSurfacePluginHost::~ControlSurfacePluginHost()
{
    if (lockFD_ >= 0)
        ::close(lockFD_);
}

void ControlSurfacePluginHost::Initialize(unsigned long hostID, const PKBasicSuite* basicSuite,
                                          const zorcore::Dir& pluginFolder, ChangeCallback changeCallback)
{
    hostID_ = hostID;
    (void)BindSuiteBroker(basicSuite);
    pluginFolder_ = pluginFolder;
    resourceManager_ = std::make_unique<zorui::OS_ResourceManager>(&kModuleAnchor);
    RegisterStringSuite();
    changeCallback_ = std::move(changeCallback);
    // Stopped devices are restarted from the thread that runs the registry.
    mainExecutor_ = zorcore::AdaptCurrentEventLoopAsExecutor(true);
}

const zorui::OS_ResourceManager* ControlSurfacePluginHost::GetResourceManager() const
{
    return resourceManager_.get();
}

void ControlSurfacePluginHost::EnumeratePlugins(bool loadNew)
{
    WalkPluginFolder(loadNew, {}, {});
}

void ControlSurfacePluginHost::WalkPluginFolder(bool loadNew, const std::vector<UString>& probeNames,
                                                const std::vector<UString>& wantedIDs)
{
    rejected_.clear();
    for (const UString& path : ModulesWithUnnamableNames(pluginFolder_.FullPath()))
        rejected_.push_back({path, "the file name is not valid UTF-8"});
    PluginList candidates;
    for (auto it = pluginFolder_.BeginFiles(false, {}, false, UString()); it != pluginFolder_.EndFiles(); ++it) {
        if (it->GetExtension(true) == u".mcsrf")
            candidates.emplace_back(new ControlSurfacePlugin(it->FullPath()));
    }

    PropList* cache = GetSettingsPluginList();
    // As sets, so that many stored devices to look for do not make the walk quadratic.
    const std::unordered_set<UString> probeSet(probeNames.begin(), probeNames.end());
    const std::unordered_set<UString> wantedSet(wantedIDs.begin(), wantedIDs.end());
    std::unordered_set<std::string> seenPaths;
    PluginList newList;
    newList.reserve(candidates.size());

    // The previous objects by identifier, first one wins, as a search in list order would
    // find them. Built once per walk so that a large folder is not a quadratic walk.
    std::unordered_map<UString, ControlSurfacePluginPtr> previousByID;
    bool previousIndexed = false;
    const auto findPrevious = [&](const UString& id) -> ControlSurfacePluginPtr {
        if (id.empty())
            return nullptr;
        if (!previousIndexed) {
            for (const auto& plugin : plugins_)
                previousByID.emplace(plugin->GetPluginID(), plugin);
            previousIndexed = true;
        }
        const auto found = previousByID.find(id);
        return found == previousByID.end() ? nullptr : found->second;
    };

    for (const auto& candidate : candidates) {
        const std::string path = zorcore::UTF16to8(candidate->GetPath());
        seenPaths.insert(path);

        if (const PropList* entry = cache->GetList(path)) {
            UString id;
            UString name;
            entry->GetUString(kIDKey, id);
            entry->GetUString(kNameKey, name);
            candidate->SetCachedPluginID(id);
            candidate->SetCachedPluginDisplayString(name);
            if (ControlSurfacePluginPtr previous = findPrevious(id))
                newList.push_back(previous);
            else
                newList.push_back(candidate);
            continue;
        }
        const bool probe =
            !loadNew && !probeSet.empty() && probeSet.count(FileNameOf(candidate->GetPath())) != 0;
        if (!loadNew && !probe) {
            // Not loaded now, but a file the loader could not map is named at once.
            if (std::string problem = ControlSurfacePlugin::CheckModuleFile(candidate->GetPath()); !problem.empty())
                rejected_.push_back({candidate->GetPath(), std::move(problem)});
            continue;
        }
        if (!candidate->Load(hostID_)) {
            rejected_.push_back({candidate->GetPath(), candidate->GetLoadError()});
            continue;
        }
        newList.push_back(candidate);
        PropList* entry = cache->CreateList(path);
        const UString id = candidate->GetPluginID();
        const UString name = candidate->GetPluginDisplayString();
        entry->SetUString(kIDKey, id);
        entry->SetUString(kNameKey, name);
        candidate->SetCachedPluginID(id);
        candidate->SetCachedPluginDisplayString(name);
        // Loaded only to learn who it is: an inactive module stays unloaded, as at any start.
        if (probe && !wantedSet.count(id))
            candidate->Unload();
    }

    plugins_ = std::move(newList);
    NameDevicesForWatch();

    for (const std::string& key : cache->Keys()) {
        if (!seenPaths.count(key))
            cache->RemoveValue(key);
    }
}

ControlSurfacePluginPtr ControlSurfacePluginHost::GetPluginForID(const UString& id) const
{
    if (id.empty())
        return nullptr;
    for (const auto& plugin : plugins_) {
        if (plugin->GetPluginID() == id)
            return plugin;
    }
    return nullptr;
}

void ControlSurfacePluginHost::SetActivePlugins(const PluginList& plugins)
{
    if (plugins == active_)
        return;

    const PluginList oldActive = active_;
    active_ = plugins;
    // Kept apart from active_: the callback may change the active list again.
    const PluginList newActive = active_;

    LoadActivePlugins();

    std::vector<UString> ids;
    ids.reserve(active_.size());
    for (const auto& plugin : active_) {
        ids.push_back(plugin->GetPluginID());
        if (plugin->IsLoaded() && !ids.back().empty())
            GetSettingsListForPlugInID(ids.back())->SetUString(kModulePathKey, plugin->GetPath());
    }
    SetActivePluginIDsToSettings(ids);
    ForgetAbsentActivePluginIDs(ids);

    {
        const std::unordered_set<const ControlSurfacePlugin*> nowActive = ActiveSet(active_);
        for (const auto& plugin : oldActive)
            if (!nowActive.count(plugin.get()))
                stops_.erase(plugin.get());
    }
    changeCallback_(WithoutStopped(newActive));

    // Against the active list as it is now: a plug-in the callback made active again stays loaded.
    const std::unordered_set<const ControlSurfacePlugin*> stillActive = ActiveSet(active_);
    for (const auto& plugin : oldActive) {
        if (!stillActive.count(plugin.get()) && plugin->IsLoaded())
            plugin->Unload();
    }
}

void ControlSurfacePluginHost::LoadActivePlugins()
{
    for (const auto& plugin : active_) {
        PrepareLoad(plugin);
        if (!plugin->IsLoaded() && plugin->Load(hostID_))
            stops_.erase(plugin.get());
        const UString id = plugin->GetPluginID();
        const UString settings = GetSettingsForPluginID(id);
        if (!settings.empty())
            plugin->SetSettings(settings);
    }
}

void ControlSurfacePluginHost::ApplicationSuspended()
{
    if (suspended_)
        return;
    for (const auto& plugin : active_)
        plugin->Suspend();
    suspended_ = true;
}

void ControlSurfacePluginHost::ApplicationResumed()
{
    if (!suspended_)
        return;
    for (const auto& plugin : active_)
        plugin->Resume();
    suspended_ = false;
}

void ControlSurfacePluginHost::Terminate()
{
    // Stops told and restarts due after this find the registry gone.
    alive_ = std::make_shared<const bool>(true);
    active_.clear();
    stops_.clear();
    changeCallback_(PluginList());
    for (const auto& plugin : plugins_) {
        if (plugin->IsLoaded())
            plugin->Unload();
    }
    plugins_.clear();
    resourceManager_.reset();
    std::unique_ptr<MainThreadWatch> watch;
    {
        std::lock_guard lock(watchMutex_);
        watch = std::move(watch_);
    }
}

std::string ControlSurfacePluginHost::GetDeviceHoldingMainThread() const
{
    std::lock_guard lock(watchMutex_);
    return watch_ ? watch_->HeldIn() : std::string();
}

void ControlSurfacePluginHost::NameDevicesForWatch()
{
    // From what the walk learned, without asking the plug-ins again.
    std::map<std::string, std::string> names;
    for (const auto& plugin : plugins_) {
        const std::string path = zorcore::UTF16to8(plugin->GetPath());
        const std::string id = zorcore::UTF16to8(plugin->cachedID_);
        const std::string name = zorcore::UTF16to8(plugin->cachedDisplayName_);
        DeviceCrashGuard::NoteModule(path, id, name);
        names[path] = name + " (" + id + ")";
    }
    if (watch_)
        watch_->SetNames(std::move(names));
}

void ControlSurfacePluginHost::IsolateDevicesThatCrashed(const zorcore::File& settingsFile)
{
    const std::string journal = zorcore::UTF16to8(settingsFile.FullPath()) + ".devices";
    for (const DeviceCrashGuard::Crash& crash : DeviceCrashGuard::TakeAndArm(journal)) {
        UString id = zorcore::UTF8to16(crash.id), name = zorcore::UTF8to16(crash.name);
        if (const PropList* entry = GetSettingsPluginList()->GetList(crash.modulePath)) {
            if (id.empty())
                entry->GetUString(kIDKey, id);
            if (name.empty())
                entry->GetUString(kNameKey, name);
        }
        if (name.empty())
            name = id;
        const char* signalName = ::sigabbrev_np(crash.signal);
        const std::string how = "signal " + std::to_string(crash.signal) +
                                (signalName ? std::string(" (SIG") + signalName + ")" : std::string());
        if (id.empty()) {
            std::fprintf(stderr, "zorcontrolsurfacehost: the control surface module %s crashed the application at "
                                 "its last run (%s); it is not known here, so nothing was changed\n",
                         crash.modulePath.c_str(), how.c_str());
            continue;
        }
        SetRunInOwnProcess(id, true);
        std::fprintf(stderr,
                     "zorcontrolsurfacehost: the control surface %s (%s, %s) crashed the application at its last "
                     "run (%s); it runs in a process of its own from now on, where a crash stops only the "
                     "device (its \"Run in its own process\" setting; switch it off to run it in the application "
                     "again)\n",
                     zorcore::UTF16to8(name).c_str(), zorcore::UTF16to8(id).c_str(), crash.modulePath.c_str(),
                     how.c_str());
    }
    std::fflush(stderr);
}

// ---- settings store ----

void ControlSurfacePluginHost::LockSettingsFolder(const zorcore::File& file)
{
    std::string path = zorcore::UTF16to8(file.Parent().FullPath());
    if (path.empty() || path.back() != '/')
        path += '/';
    path += kLockFileName;
    if (lockFD_ >= 0 && path == lockPath_)
        return;
    if (lockFD_ >= 0) {
        ::close(lockFD_);
        lockFD_ = -1;
        lockPath_.clear();
    }
    // A POSIX record lock: held by this process until it ends, whatever it does, and never
    // in conflict with itself.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return; // a folder that cannot take a lock file cannot take settings either; the save will say so
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        ::close(fd);
        if (errno == EACCES || errno == EAGAIN)
            report_.lockedByAnotherProcess = true;
        return;
    }
    lockFD_ = fd;
    lockPath_ = path;
}

void ControlSurfacePluginHost::ReadSettingsFile(const zorcore::File& file)
{
    using State = SettingsLoadReport::State;
    zorcore::File resolved;
    try {
        resolved = zorcore::FileUtils::ResolveLinks(file);
    } catch (const std::exception&) {
        settings_ = PropList();
        report_.state = State::NotRegularFile;
        report_.reason = "it is a loop of symbolic links";
        return;
    }
    struct stat info {};
    if (::stat(zorcore::UTF16to8(resolved.FullPath()).c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            report_.state = State::NoFile; // the list stays as it was
            return;
        }
        settings_ = PropList();
        report_.state = State::Unreadable;
        report_.reason = std::strerror(errno);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        settings_ = PropList();
        report_.state = State::NotRegularFile;
        report_.reason = DescribeFileType(info.st_mode);
        return;
    }

    std::unique_ptr<zorcore::IPlatformByteStream> stream;
    try {
        stream = zorcore::IPlatformByteStream::Open(file, zorcore::IPlatformByteStream::kRead);
    } catch (const zorcore::Error& error) {
        settings_ = PropList();
        report_.state = State::Unreadable;
        report_.reason = error.Code1() != 0 ? std::strerror(static_cast<int>(error.Code1())) : error.what();
        return;
    } catch (const std::exception& error) {
        settings_ = PropList();
        report_.state = State::Unreadable;
        report_.reason = error.what();
        return;
    }

    try {
        const std::uint64_t length = stream->Length();
        std::vector<char> bytes(static_cast<std::size_t>(length));
        if (length > 0)
            stream->ReadBlock(bytes.data(), length);
        settings_ = zorcore::ReadPropList(bytes.data(), bytes.size());
        std::uint32_t version = 0;
        settings_.GetUInt32(kSettingsVersionKey, version);
        if (version < kSettingsVersion) {
            settings_ = PropList();
            report_.state = State::Damaged;
            report_.reason = "it has no settings version";
            return;
        }
        report_.state = State::Read;
    } catch (const std::exception& error) {
        // A damaged file is forgotten; it is kept aside before a save replaces it.
        settings_ = PropList();
        report_.state = State::Damaged;
        report_.reason = error.what();
    } catch (...) {
        settings_ = PropList();
        report_.state = State::Damaged;
        report_.reason = "it could not be read";
    }
}

void ControlSurfacePluginHost::LoadSettings()
{
    report_ = SettingsLoadReport();
    savedTextKnown_ = false;
    try {
        const zorcore::File file = SettingsFile();
        report_.file = file.FullPath();
        LockSettingsFolder(file);
        // What saves killed before their rename left beside the file (none is held by a live save).
        zorcore::SafeSave::RemoveLeftovers(file);
        ReadSettingsFile(file);
    } catch (const std::exception& error) {
        // The settings folder itself could not be made or reached.
        settings_ = PropList();
        report_.state = SettingsLoadReport::State::Unreadable;
        report_.reason = error.what();
    }

    EnumeratePlugins(false);
    // A device that crashed the last run in process starts in its own process now. Not for a
    // second instance: the journal and the settings are the first one's.
    if (!report_.lockedByAnotherProcess && report_.state != SettingsLoadReport::State::Unreadable)
        IsolateDevicesThatCrashed(SettingsFile());
    if (!watch_ && mainExecutor_) {
        auto watch = std::make_unique<MainThreadWatch>(mainExecutor_);
        std::lock_guard lock(watchMutex_);
        watch_ = std::move(watch);
    }
    NameDevicesForWatch();

    std::vector<UString> storedIDs = GetActivePluginIDsFromSettings();
    {
        std::unordered_set<UString> known(storedIDs.begin(), storedIDs.end());
        for (const UString& id : ReadIDList(settings_.GetList(kAbsentActivePluginIDsKey)))
            if (known.insert(id).second)
                storedIDs.push_back(id);
    }

    // GetPluginForID for every stored identifier, through an index built once per state of
    // the list: nothing loads or unloads between the lookups that share one, so each gives
    // the plug-in the search in list order would, and a long list is not a quadratic walk.
    std::optional<PluginIDIndex> pluginsByID(std::in_place, plugins_);

    // A stored active plug-in without a cache entry is looked for by its module's file name;
    // only such modules are loaded to ask who they are.
    std::vector<UString> probeNames;
    std::vector<UString> wantedIDs;
    const PropList* settingsList = settings_.GetList(kPluginSettingsListKey);
    for (const UString& id : storedIDs) {
        if (id.empty() || pluginsByID->Find(id))
            continue;
        const PropList* entry = settingsList ? settingsList->GetList(zorcore::UTF16to8(id)) : nullptr;
        UString modulePath;
        if (entry && entry->GetUString(kModulePathKey, modulePath) && !modulePath.empty()) {
            probeNames.push_back(FileNameOf(modulePath));
            wantedIDs.push_back(id);
        }
    }
    if (!probeNames.empty()) {
        WalkPluginFolder(false, probeNames, wantedIDs);
        pluginsByID.emplace(plugins_); // the walk changed the list and loaded modules
    }

    PluginList found;
    for (const UString& id : storedIDs) {
        if (ControlSurfacePluginPtr plugin = pluginsByID->Find(id))
            found.push_back(plugin);
        else
            report_.missingActivePluginIDs.push_back(id);
    }
    SetActivePlugins(found);

    // Remembered apart from the active identifiers, which the next activation rewrites.
    std::vector<UString> absent;
    for (const UString& id : report_.missingActivePluginIDs)
        if (!id.empty())
            absent.push_back(id);
    if (absent.empty())
        settings_.RemoveValue(kAbsentActivePluginIDsKey);
    else
        WriteIDList(settings_, kAbsentActivePluginIDsKey, absent);

    savedText_ = SettingsText();
    savedTextKnown_ = true;
}

void ControlSurfacePluginHost::ForgetAbsentActivePluginIDs(const std::vector<UString>& ids)
{
    // A remembered device that is active now is the user's to keep or remove from here on:
    // once removed it must not come back at the next start as if its module had been absent.
    const PropList* list = settings_.GetList(kAbsentActivePluginIDsKey);
    if (!list || ids.empty())
        return;
    const std::unordered_set<UString> active(ids.begin(), ids.end());
    std::vector<UString> absent = ReadIDList(list);
    const auto kept = std::remove_if(absent.begin(), absent.end(), [&](const UString& id) { return active.count(id) != 0; });
    if (kept == absent.end())
        return;
    absent.erase(kept, absent.end());
    if (absent.empty())
        settings_.RemoveValue(kAbsentActivePluginIDsKey);
    else
        WriteIDList(settings_, kAbsentActivePluginIDsKey, absent);
}

std::string ControlSurfacePluginHost::SettingsText()
{
    settings_.SetUInt32(kSettingsVersionKey, kSettingsVersion);
    return zorcore::WritePropListToString(settings_);
}

void ControlSurfacePluginHost::SaveSettings()
{
    using State = SettingsLoadReport::State;
    const zorcore::File file = SettingsFile();
    if (report_.lockedByAnotherProcess)
        RefuseSave(file, "another program is using its folder");
    if (report_.state == State::Unreadable || report_.state == State::NotRegularFile) {
        struct stat info {};
        if (::lstat(zorcore::UTF16to8(file.FullPath()).c_str(), &info) == 0)
            RefuseSave(file, "it could not be read at start (" + report_.reason + ") and would be lost");
    }
    if (report_.state == State::Damaged && report_.keptCopy.empty()) {
        const zorcore::File resolved = zorcore::FileUtils::ResolveLinks(file);
        struct stat info {};
        if (::stat(zorcore::UTF16to8(resolved.FullPath()).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            report_.keptCopy = zorcore::FileUtils::KeepAside(resolved, kKeptCopyTag).FullPath();
    }
    const std::string text = SettingsText();
    zorcore::SafeSave save(file);
    zorcore::FileUtils::SimpleWriteStringToFile(save.GetTempFile().FullPath(), text);
    save.Commit();
    savedText_ = text;
    savedTextKnown_ = true;
}

bool ControlSurfacePluginHost::SaveSettingsIfChanged()
{
    if (savedTextKnown_ && SettingsText() == savedText_)
        return false;
    SaveSettings();
    return true;
}

void ControlSurfacePluginHost::SaveActivePluginSettings()
{
    for (const auto& plugin : active_) {
        const UString id = plugin->GetPluginID();
        if (id.empty())
            continue;
        const UString settings = plugin->GetSettings();
        if (settings.empty())
            continue;
        SetSettingsForPluginID(id, settings);
    }
}

std::vector<UString> ControlSurfacePluginHost::GetActivePluginIDsFromSettings() const
{
    return ReadIDList(settings_.GetList(kActivePluginIDsKey));
}

void ControlSurfacePluginHost::SetActivePluginIDsToSettings(const std::vector<UString>& ids)
{
    WriteIDList(settings_, kActivePluginIDsKey, ids);
}

UString ControlSurfacePluginHost::GetSettingsForPluginID(const UString& id)
{
    const PropList* entry = GetSettingsListForPlugInID(id);
    UString stored;
    entry->GetUString(kPluginSettingsKey, stored);
    if (stored.empty())
        return UString();
    return DecodeSettings(stored);
}

void ControlSurfacePluginHost::SetSettingsForPluginID(const UString& id, const UString& settings)
{
    PropList* entry = GetSettingsListForPlugInID(id);
    entry->SetUString(kPluginSettingsKey, settings.empty() ? UString() : EncodeSettings(settings));
}

PropList* ControlSurfacePluginHost::GetSettingsListForPlugInID(const UString& id)
{
    return GetOrCreateList(*GetListOfPluginSettings(), zorcore::UTF16to8(id));
}

PropList* ControlSurfacePluginHost::GetListOfPluginSettings()
{
    return GetOrCreateList(settings_, kPluginSettingsListKey);
}

PropList* ControlSurfacePluginHost::GetSettingsPluginList()
{
    return GetOrCreateList(settings_, kPluginListKey);
}

} // namespace zorcontrolsurfacehost

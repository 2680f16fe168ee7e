#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include "PluginIDIndex.h"

#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <zorcore/BinaryEncoding.h>
#include <zorcore/File.h>
#include <zorcore/PlatformByteStream.h>
#include <zorui/OS_ResourceManager.h>

#include <algorithm>
#include <string>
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
constexpr std::uint32_t kSettingsVersion = 1;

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
ControlSurfacePluginHost::~ControlSurfacePluginHost() = default;

void ControlSurfacePluginHost::Initialize(unsigned long hostID, const PKBasicSuite* basicSuite,
                                          const zorcore::Dir& pluginFolder, ChangeCallback changeCallback)
{
    hostID_ = hostID;
    (void)BindSuiteBroker(basicSuite);
    pluginFolder_ = pluginFolder;
    resourceManager_ = std::make_unique<zorui::OS_ResourceManager>(&kModuleAnchor);
    RegisterStringSuite();
    changeCallback_ = std::move(changeCallback);
}

const zorui::OS_ResourceManager* ControlSurfacePluginHost::GetResourceManager() const
{
    return resourceManager_.get();
}

void ControlSurfacePluginHost::EnumeratePlugins(bool loadNew)
{
    PluginList candidates;
    for (auto it = pluginFolder_.BeginFiles(false, {}, false, UString()); it != pluginFolder_.EndFiles(); ++it) {
        if (it->GetExtension(true) == u".mcsrf")
            candidates.emplace_back(new ControlSurfacePlugin(it->FullPath()));
    }

    PropList* cache = GetSettingsPluginList();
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
        if (!loadNew || !candidate->Load(hostID_))
            continue;
        newList.push_back(candidate);
        PropList* entry = cache->CreateList(path);
        const UString id = candidate->GetPluginID();
        const UString name = candidate->GetPluginDisplayString();
        entry->SetUString(kIDKey, id);
        entry->SetUString(kNameKey, name);
        candidate->SetCachedPluginID(id);
        candidate->SetCachedPluginDisplayString(name);
    }

    plugins_ = std::move(newList);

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
    for (const auto& plugin : active_)
        ids.push_back(plugin->GetPluginID());
    SetActivePluginIDsToSettings(ids);

    changeCallback_(newActive);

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
        if (!plugin->IsLoaded())
            (void)plugin->Load(hostID_);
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
    active_.clear();
    changeCallback_(PluginList());
    for (const auto& plugin : plugins_) {
        if (plugin->IsLoaded())
            plugin->Unload();
    }
    plugins_.clear();
    resourceManager_.reset();
}

// ---- settings store ----

void ControlSurfacePluginHost::LoadSettings()
{
    try {
        const zorcore::File file = SettingsFile();
        if (file.Exists()) {
            auto stream = zorcore::IPlatformByteStream::Open(file, zorcore::IPlatformByteStream::kRead);
            const std::uint64_t length = stream->Length();
            std::vector<char> bytes(static_cast<std::size_t>(length));
            if (length > 0)
                stream->ReadBlock(bytes.data(), length);
            settings_ = zorcore::ReadPropList(bytes.data(), bytes.size());
            std::uint32_t version = 0;
            settings_.GetUInt32(kSettingsVersionKey, version);
            if (version < kSettingsVersion)
                settings_ = PropList();
        }
    } catch (...) {
        // An unreadable settings file is forgotten; the next save replaces it.
        settings_ = PropList();
    }

    EnumeratePlugins(false);

    // GetPluginForID for every stored identifier, through one index: nothing loads or
    // unloads between the lookups, so each gives the plug-in the search in list order would.
    PluginList found;
    const PluginIDIndex pluginsByID(plugins_);
    for (const UString& id : GetActivePluginIDsFromSettings()) {
        if (ControlSurfacePluginPtr plugin = pluginsByID.Find(id))
            found.push_back(plugin);
    }
    SetActivePlugins(found);
}

void ControlSurfacePluginHost::SaveSettings()
{
    const zorcore::File file = SettingsFile();
    settings_.SetUInt32(kSettingsVersionKey, kSettingsVersion);
    zorcore::SavePropList(settings_, file);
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
    std::vector<UString> ids;
    const PropList* list = settings_.GetList(kActivePluginIDsKey);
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

void ControlSurfacePluginHost::SetActivePluginIDsToSettings(const std::vector<UString>& ids)
{
    settings_.RemoveValue(kActivePluginIDsKey);
    PropList* list = settings_.CreateList(kActivePluginIDsKey);
    for (std::size_t index = 0; index < ids.size(); ++index)
        list->SetUString(kActivePluginIDPrefix + std::to_string(index), ids[index]);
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

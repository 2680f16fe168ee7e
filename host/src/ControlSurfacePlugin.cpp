#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>

#include "ControlSurfaceBridgeClient.h"

#include <zorcontrolsurfacehost/SuiteBroker.h>

#include "sdk/src/PluginStrings.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace zorcontrolsurfacehost {

namespace {

using zorcore::UString;

template <typename Table>
void Acquire(PKSuiteList* list, const char* name, const Table*& field)
{
    const void* table = nullptr;
    (void)AcquirePluginSuite(list, name, &table);
    field = static_cast<const Table*>(table);
}

// A result code as its four characters when they are printable ('Parm'), else in hex.
std::string ResultText(MIRVASDK_Result result)
{
    const auto code = static_cast<std::uint32_t>(result);
    char text[16];
    const char chars[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    if (std::all_of(chars, chars + 4, [](char c) { return c >= 0x20 && c < 0x7F; }))
        std::snprintf(text, sizeof text, "'%.4s'", chars);
    else
        std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
}

} // namespace

ControlSurfacePlugin::ControlSurfacePlugin(const UString& path) : path_(path) {}

std::string ControlSurfacePlugin::CheckModuleFile(const UString& path)
{
    const std::string nativePath = zorcore::UTF16to8(path);
    std::string problem = zorcore::CheckModuleFile(nativePath);
    // The folder walk replaces bytes that are not UTF-8 in a file name, so such a path names
    // no file: say that rather than "not found".
    if (!problem.empty() && path.find(u'\uFFFD') != UString::npos && ::access(nativePath.c_str(), F_OK) != 0)
        return "the file name is not valid UTF-8";
    return problem;
}

ControlSurfacePlugin::~ControlSurfacePlugin()
{
    if (module_ || bridge_)
        Unload();
}

bool ControlSurfacePlugin::IsBridgeRunning() const
{
    return bridge_ && bridge_->IsRunning();
}

long ControlSurfacePlugin::GetBridgeProcessID() const
{
    return bridge_ ? static_cast<long>(bridge_->ProcessID()) : 0;
}

bool ControlSurfacePlugin::LoadInOwnProcess(unsigned long hostID)
{
    if (std::string problem = CheckModuleFile(path_); !problem.empty()) {
        loadError_ = std::move(problem);
        return false;
    }
    std::string error;
    if (!memory_)
        memory_ = std::make_shared<BridgedDeviceMemory>();
    bridge_ = ControlSurfaceBridgeClient::Start(zorcore::UTF16to8(path_), hostID, stopHandler_, memory_, error);
    if (!bridge_) {
        loadError_ = std::move(error);
        return false;
    }
    surfaceSuite_ = bridge_->SurfaceSuite();
    mixerSuite_ = bridge_->MixerSuite();
    transportSuite_ = bridge_->TransportSuite();
    markerSuite_ = bridge_->MarkerSuite();
    commandSuite_ = bridge_->CommandSuite();
    loaded_ = true;
    return true;
}

bool ControlSurfacePlugin::Load(unsigned long hostID)
{
    loadError_.clear();
    // Without the broker's registration suite no plug-in suite can be acquired: do not even
    // map the module, let alone run its code.
    if (!GetSuitesSuite()) {
        loadError_ = "the suite broker is not bound";
        return loaded_;
    }
    if (ownProcess_)
        return LoadInOwnProcess(hostID);
    try {
        if (RunLoadSequence(hostID)) {
            AcquireSuites();
            if (HasMandatoryEntries()) {
                loaded_ = true;
            } else {
                // A plug-in suite with holes would make every later call a jump through null:
                // undo what this load did and leave the module unloaded.
                loadError_ = "its plug-in suite is missing or lacks mandatory entries";
                AbandonFailedLoad();
            }
        }
    } catch (...) {
        // A plug-in's failure must not take the application down; it simply is not loaded.
        if (!loaded_) {
            loadError_ = "an exception escaped the plug-in while it was loaded";
            AbandonFailedLoad();
        }
    }
    return loaded_;
}

bool ControlSurfacePlugin::RunLoadSequence(unsigned long hostID)
{
    // Modules are never unmapped, so a module mapped once, and its entry function, are reused
    // as they are: asking the loader again costs a walk over every object it has mapped (and
    // would hand back the same mapping).
    if (!mappedModule_) {
        const std::string nativePath = zorcore::UTF16to8(path_);
        // A truncated or damaged file would crash the process inside the loader.
        if (std::string problem = CheckModuleFile(path_); !problem.empty()) {
            loadError_ = std::move(problem);
            return false;
        }
        mappedModule_ = zorcore::OpenModule(nativePath);
        if (!mappedModule_) {
            loadError_ = "the loader refused it: " + zorcore::LastModuleError();
            return false;
        }
    }
    module_ = mappedModule_;

    if (!mappedEntryPoint_)
        mappedEntryPoint_ = zorcore::GetFunctionPointerFromModuleImpl(module_, MIRVASDK_EntryPointName);
    auto entryPoint = reinterpret_cast<MIRVASDK_EntryPointFunc>(mappedEntryPoint_);
    if (!entryPoint) {
        loadError_ = "no EntryPoint";
        return false;
    }

    funcs_ = {};
    const MIRVASDK_Result entryResult =
        entryPoint(GetBasicSuite(), MIRVASDK_ModuleInterfaceMajor, MIRVASDK_ModuleInterfaceMinor,
                   static_cast<MIRVASDK_U32>(hostID), &funcs_);
    if (entryResult != MIRVASDK_Success || !funcs_.CreateInstance || !funcs_.DeleteInstance) {
        loadError_ = entryResult != MIRVASDK_Success ? "EntryPoint failed (result " + ResultText(entryResult) + ")"
                                                     : "EntryPoint left CreateInstance or DeleteInstance empty";
        funcs_ = {};
        return false;
    }

    if (funcs_.Startup)
        funcs_.Startup();

    MIRVASDK_ControlSurfacePluginInstance* instance = nullptr;
    const MIRVASDK_Result createResult = funcs_.CreateInstance(&instance);
    instance_ = instance;
    if (createResult != MIRVASDK_Success || !instance_) {
        loadError_ = createResult != MIRVASDK_Success ? "CreateInstance failed (result " + ResultText(createResult) + ")"
                                                      : "CreateInstance gave no instance";
        instance_ = nullptr;
        funcs_ = {};
        return false;
    }

    if (!funcs_.GetSuiteList) {
        loadError_ = "no GetSuiteList";
        DeleteInstanceIfAny();
        funcs_ = {};
        return false;
    }

    PKSuiteList* suiteList = nullptr;
    if (funcs_.GetSuiteList(&suiteList) != MIRVASDK_Success || !suiteList) {
        loadError_ = "GetSuiteList gave no suite list";
        DeleteInstanceIfAny();
        funcs_ = {};
        return false;
    }
    suiteList_ = suiteList;
    return true;
}

bool ControlSurfacePlugin::HasMandatoryEntries() const
{
    return pluginSuite_ && pluginSuite_->Connect && pluginSuite_->Disconnect && pluginSuite_->SetSettings &&
           pluginSuite_->HasSettingsDialog && pluginSuite_->RunSettingsDialog;
}

void ControlSurfacePlugin::DeleteInstanceIfAny()
{
    if (instance_) {
        MIRVASDK_ControlSurfacePluginInstance* instance = instance_;
        instance_ = nullptr;
        funcs_.DeleteInstance(instance);
    }
}

void ControlSurfacePlugin::AcquireSuites()
{
    pluginSuite_ = nullptr;
    surfaceSuite_ = nullptr;
    mixerSuite_ = nullptr;
    transportSuite_ = nullptr;
    markerSuite_ = nullptr;
    commandSuite_ = nullptr;
    statusSuite_ = nullptr;
    Acquire(suiteList_, kMIRVASDK_ControlSurfacePluginSuite, pluginSuite_);
    Acquire(suiteList_, kMIRVASDK_ControlSurfaceSuite, surfaceSuite_);
    Acquire(suiteList_, kMIRVASDK_ControlSurfaceMixerSuite, mixerSuite_);
    Acquire(suiteList_, kMIRVASDK_ControlSurfaceTransportSuite, transportSuite_);
    Acquire(suiteList_, kMIRVASDK_ControlSurfaceMarkerSuite, markerSuite_);
    Acquire(suiteList_, kMIRVASDK_ControlSurfaceCommandSuite, commandSuite_);
    // Optional: kept while loaded, like the four above.
    Acquire(suiteList_, kMIRVASDK_ControlSurfaceStatusSuite, statusSuite_);
}

void ControlSurfacePlugin::ReleaseSuites()
{
    if (surfaceSuite_) {
        (void)ReleasePluginSuite(suiteList_, kMIRVASDK_ControlSurfaceSuite);
        surfaceSuite_ = nullptr;
    }
    if (pluginSuite_) {
        (void)ReleasePluginSuite(suiteList_, kMIRVASDK_ControlSurfacePluginSuite);
        pluginSuite_ = nullptr;
    }
    mixerSuite_ = nullptr;
    transportSuite_ = nullptr;
    markerSuite_ = nullptr;
    commandSuite_ = nullptr;
    statusSuite_ = nullptr;
}

void ControlSurfacePlugin::AbandonFailedLoad() noexcept
{
    try {
        ReleaseAllSuites();
        DeleteInstanceIfAny();
    } catch (...) {
        // Nothing more can be done for a plug-in that throws while being cleaned up.
    }
    instance_ = nullptr;
    funcs_ = {};
    suiteList_ = nullptr;
}

void ControlSurfacePlugin::ReleaseAllSuites()
{
    // Balances every acquisition, unlike Unload, which by contract releases only two.
    const auto release = [this](const void*& field, const char* name) {
        // A null list is the broker's global one: never release there for a plug-in.
        if (field && suiteList_)
            (void)ReleasePluginSuite(suiteList_, name);
        field = nullptr;
    };
    const void* tables[] = {pluginSuite_, surfaceSuite_, mixerSuite_, transportSuite_, markerSuite_, commandSuite_};
    const char* names[] = {kMIRVASDK_ControlSurfacePluginSuite, kMIRVASDK_ControlSurfaceSuite,
                           kMIRVASDK_ControlSurfaceMixerSuite,  kMIRVASDK_ControlSurfaceTransportSuite,
                           kMIRVASDK_ControlSurfaceMarkerSuite, kMIRVASDK_ControlSurfaceCommandSuite};
    for (int i = 0; i < 6; ++i)
        release(tables[i], names[i]);
    const void* status = statusSuite_;
    release(status, kMIRVASDK_ControlSurfaceStatusSuite);
    statusSuite_ = nullptr;
    pluginSuite_ = nullptr;
    surfaceSuite_ = nullptr;
    mixerSuite_ = nullptr;
    transportSuite_ = nullptr;
    markerSuite_ = nullptr;
    commandSuite_ = nullptr;
}

void ControlSurfacePlugin::Unload()
{
    if (bridge_) {
        // A bridge that ended by itself leaves its reason; an unload ends it quietly.
        if (!bridge_->IsRunning()) {
            loadError_ = bridge_->StopReason();
            restoreOnConnect_ = true;
        }
        bridge_->Shutdown();
        bridge_.reset();
        surfaceSuite_ = nullptr;
        mixerSuite_ = nullptr;
        transportSuite_ = nullptr;
        markerSuite_ = nullptr;
        commandSuite_ = nullptr;
        statusSuite_ = nullptr;
        loaded_ = false;
    }
    if (!module_)
        return;
    if (loaded_) {
        ReleaseSuites();
        DeleteInstanceIfAny();
        if (funcs_.Shutdown)
            funcs_.Shutdown();
        funcs_ = {};
        suiteList_ = nullptr;
        loaded_ = false;
    }
    // Never dlclose: the plug-in's code may still be referenced from tables or threads.
    module_ = nullptr;
}

const MIRVASDK_ControlSurfacePluginFuncs* ControlSurfacePlugin::GetModuleInterface() const
{
    return loaded_ ? &funcs_ : nullptr;
}

UString ControlSurfacePlugin::CallStringEntry(StringEntry entry) const
{
    UString result;
    if (pluginSuite_ && pluginSuite_->*entry) {
        MIRVASDK_String handle{};
        if ((pluginSuite_->*entry)(instance_, &handle) == MIRVASDK_Success)
            result = detail::TakePluginString(handle);
    }
    return result;
}

UString ControlSurfacePlugin::GetPluginID() const
{
    if (!loaded_)
        return cachedID_;
    if (bridge_)
        return bridge_->GetPluginID();
    return CallStringEntry(&MIRVASDK_ControlSurfacePluginSuite1::GetPluginID);
}

UString ControlSurfacePlugin::GetPluginDisplayString() const
{
    if (!loaded_)
        return cachedDisplayName_;
    if (bridge_)
        return bridge_->GetPluginDisplayString();
    return CallStringEntry(&MIRVASDK_ControlSurfacePluginSuite1::GetPluginDisplayString);
}

void ControlSurfacePlugin::SetCachedPluginID(const UString& id)
{
    cachedID_ = id;
}

void ControlSurfacePlugin::SetCachedPluginDisplayString(const UString& displayName)
{
    cachedDisplayName_ = displayName;
}

UString ControlSurfacePlugin::GetSettings() const
{
    // A device whose process died answers with what the host last gave it or read from it.
    if (bridge_ && bridge_->IsRunning())
        return bridge_->GetSettings();
    if (bridge_ || (!loaded_ && ownProcess_))
        return KeptSettings();
    return CallStringEntry(&MIRVASDK_ControlSurfacePluginSuite1::GetSettings);
}

void ControlSurfacePlugin::SetSettings(const UString& settings)
{
    if (bridge_) {
        bridge_->SetSettings(settings);
        return;
    }
    if (!pluginSuite_)
        return;
    const detail::CallScopedString handle(settings);
    (void)pluginSuite_->SetSettings(instance_, handle.get());
}

UString ControlSurfacePlugin::GetStatusText() const
{
    if (!loaded_)
        return {};
    UString text;
    if (bridge_) {
        text = bridge_->GetStatusText();
    } else if (statusSuite_ && statusSuite_->GetStatusText) {
        MIRVASDK_String handle{};
        if (statusSuite_->GetStatusText(instance_, &handle) == MIRVASDK_Success)
            text = detail::TakePluginString(handle);
    }
    // One line of a bounded length, whatever the plug-in wrote.
    if (text.size() > kMaxStatusTextLength) {
        std::size_t cut = kMaxStatusTextLength;
        if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF)
            --cut; // never half a surrogate pair
        text.resize(cut);
    }
    for (char16_t& c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    return text;
}

bool ControlSurfacePlugin::HasSettingsDialog() const
{
    if (bridge_)
        return bridge_->HasSettingsDialog();
    if (!pluginSuite_)
        return false;
    MIRVASDK_Boolean hasDialog = 0;
    return pluginSuite_->HasSettingsDialog(instance_, &hasDialog) == MIRVASDK_Success && hasDialog == 1;
}

bool ControlSurfacePlugin::RunSettingsDialog(void* parentWindow)
{
    if (bridge_) {
        // Held: the host's loop runs while the dialog is open, and may unload the device.
        const std::shared_ptr<ControlSurfaceBridgeClient> bridge = bridge_;
        const bool changed = bridge->RunSettingsDialog();
        if (changed)
            (void)bridge->GetSettings(); // kept, should the process die before the next save
        return changed;
    }
    if (!pluginSuite_)
        return false;
    MIRVASDK_Boolean changed = 0;
    return pluginSuite_->RunSettingsDialog(instance_, static_cast<MIRVASDK_PlatformWindow*>(parentWindow), &changed) ==
               MIRVASDK_Success &&
           changed == 1;
}

void ControlSurfacePlugin::Suspend()
{
    if (bridge_) {
        bridge_->Suspend();
        return;
    }
    if (loaded_ && pluginSuite_ && pluginSuite_->Suspend)
        (void)pluginSuite_->Suspend(instance_);
}

void ControlSurfacePlugin::Resume()
{
    if (bridge_) {
        bridge_->Resume();
        return;
    }
    if (loaded_ && pluginSuite_ && pluginSuite_->Resume)
        (void)pluginSuite_->Resume(instance_);
}

MIRVASDK_ControlSurface* ControlSurfacePlugin::Connect(MIRVASDK_ControlSurfaceHost* host)
{
    if (bridge_) {
        surface_ = bridge_->Connect(host);
        if (surface_ && restoreOnConnect_) {
            restoreOnConnect_ = false;
            RestoreBindings();
        }
        return surface_;
    }
    if (!pluginSuite_)
        return nullptr;
    MIRVASDK_ControlSurface* surface = nullptr;
    (void)pluginSuite_->Connect(instance_, host, &surface);
    surface_ = surface;
    return surface_;
}

void ControlSurfacePlugin::Disconnect()
{
    if (bridge_) {
        bridge_->Disconnect();
        surface_ = nullptr;
        return;
    }
    if (!pluginSuite_)
        return;
    (void)pluginSuite_->Disconnect(instance_);
    surface_ = nullptr;
}

UString ControlSurfacePlugin::KeptSettings() const
{
    return restoreOnConnect_ && memory_ ? memory_->Settings() : UString();
}

void ControlSurfacePlugin::RestoreBindings()
{
    if (!memory_ || !surfaceSuite_ || !surfaceSuite_->GetCommandRef || !commandSuite_ ||
        !commandSuite_->SetUserButtonCommand)
        return;
    const BridgedDeviceMemory::Bindings bindings = memory_->AllBindings();
    if (bindings.empty())
        return;
    MIRVASDK_ControlSurfaceCommand* command = nullptr;
    if (surfaceSuite_->GetCommandRef(surface_, &command) != MIRVASDK_Success || !command)
        return;
    for (const auto& [buttonID, binding] : bindings) {
        const detail::CallScopedString button(buttonID), data(binding.data), id(binding.commandID);
        (void)commandSuite_->SetUserButtonCommand(command, button.get(), data.get(), id.get());
    }
}

} // namespace zorcontrolsurfacehost

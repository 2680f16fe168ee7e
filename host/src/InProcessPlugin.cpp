#include "InProcessPlugin.h"

#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>
#include <zorcontrolsurfacehost/SuiteBroker.h>

#include "sdk/src/PluginStrings.h"

#include <algorithm>
#include <cstdio>
#include <utility>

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

InProcessPlugin::InProcessPlugin(const UString& path) : path_(path) {}

InProcessPlugin::~InProcessPlugin()
{
    (void)Unload();
}

bool InProcessPlugin::Load(unsigned long hostID, std::string& whyNot)
{
    try {
        if (RunLoadSequence(hostID, whyNot)) {
            AcquireSuites();
            if (HasMandatoryEntries()) {
                loaded_ = true;
            } else {
                // A plug-in suite with holes would make every later call a jump through null:
                // undo what this load did and leave the module unloaded.
                whyNot = "its plug-in suite is missing or lacks mandatory entries";
                AbandonFailedLoad();
            }
        }
    } catch (...) {
        // A plug-in's failure must not take the application down; it simply is not loaded.
        if (!loaded_) {
            whyNot = "an exception escaped the plug-in while it was loaded";
            AbandonFailedLoad();
        }
    }
    return loaded_;
}

bool InProcessPlugin::RunLoadSequence(unsigned long hostID, std::string& whyNot)
{
    // Modules are never unmapped, so a module mapped once, and its entry function, are reused
    // as they are: asking the loader again costs a walk over every object it has mapped (and
    // would hand back the same mapping).
    if (!mappedModule_) {
        // A truncated or damaged file would crash the process inside the loader.
        if (std::string problem = ControlSurfacePlugin::CheckModuleFile(path_); !problem.empty()) {
            whyNot = std::move(problem);
            return false;
        }
        mappedModule_ = zorcore::OpenModule(zorcore::UTF16to8(path_));
        if (!mappedModule_) {
            whyNot = "the loader refused it: " + zorcore::LastModuleError();
            return false;
        }
    }
    module_ = mappedModule_;

    if (!mappedEntryPoint_)
        mappedEntryPoint_ = zorcore::GetFunctionPointerFromModuleImpl(module_, MIRVASDK_EntryPointName);
    auto entryPoint = reinterpret_cast<MIRVASDK_EntryPointFunc>(mappedEntryPoint_);
    if (!entryPoint) {
        whyNot = "no EntryPoint";
        return false;
    }

    funcs_ = {};
    const MIRVASDK_Result entryResult =
        entryPoint(GetBasicSuite(), MIRVASDK_ModuleInterfaceMajor, MIRVASDK_ModuleInterfaceMinor,
                   static_cast<MIRVASDK_U32>(hostID), &funcs_);
    if (entryResult != MIRVASDK_Success || !funcs_.CreateInstance || !funcs_.DeleteInstance) {
        whyNot = entryResult != MIRVASDK_Success ? "EntryPoint failed (result " + ResultText(entryResult) + ")"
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
        instance_ = nullptr;
        return FailAfterInstance(whyNot, createResult != MIRVASDK_Success
                                             ? "CreateInstance failed (result " + ResultText(createResult) + ")"
                                             : "CreateInstance gave no instance");
    }
    if (!funcs_.GetSuiteList)
        return FailAfterInstance(whyNot, "no GetSuiteList");
    PKSuiteList* suiteList = nullptr;
    if (funcs_.GetSuiteList(&suiteList) != MIRVASDK_Success || !suiteList)
        return FailAfterInstance(whyNot, "GetSuiteList gave no suite list");
    suiteList_ = suiteList;
    return true;
}

bool InProcessPlugin::FailAfterInstance(std::string& whyNot, std::string reason)
{
    whyNot = std::move(reason);
    DeleteInstanceIfAny();
    funcs_ = {};
    return false;
}

bool InProcessPlugin::HasMandatoryEntries() const
{
    return pluginSuite_ && pluginSuite_->Connect && pluginSuite_->Disconnect && pluginSuite_->SetSettings &&
           pluginSuite_->HasSettingsDialog && pluginSuite_->RunSettingsDialog;
}

void InProcessPlugin::DeleteInstanceIfAny()
{
    if (instance_) {
        MIRVASDK_ControlSurfacePluginInstance* instance = instance_;
        instance_ = nullptr;
        funcs_.DeleteInstance(instance);
    }
}

void InProcessPlugin::AcquireSuites()
{
    ForgetSuites();
    Acquire(suiteList_, kMIRVASDK_ControlSurfacePluginSuite, pluginSuite_);
    Acquire(suiteList_, kMIRVASDK_ControlSurfaceSuite, suites_.surface);
    Acquire(suiteList_, kMIRVASDK_ControlSurfaceMixerSuite, suites_.mixer);
    Acquire(suiteList_, kMIRVASDK_ControlSurfaceTransportSuite, suites_.transport);
    Acquire(suiteList_, kMIRVASDK_ControlSurfaceMarkerSuite, suites_.marker);
    Acquire(suiteList_, kMIRVASDK_ControlSurfaceCommandSuite, suites_.command);
    // Optional: kept while loaded, like the four above.
    Acquire(suiteList_, kMIRVASDK_ControlSurfaceStatusSuite, suites_.status);
}

void InProcessPlugin::ReleaseSuites()
{
    if (suites_.surface)
        (void)ReleasePluginSuite(suiteList_, kMIRVASDK_ControlSurfaceSuite);
    if (pluginSuite_)
        (void)ReleasePluginSuite(suiteList_, kMIRVASDK_ControlSurfacePluginSuite);
    ForgetSuites();
}

void InProcessPlugin::ReleaseAllSuites()
{
    const std::pair<const void*, const char*> acquired[] = {
        {pluginSuite_, kMIRVASDK_ControlSurfacePluginSuite},
        {suites_.surface, kMIRVASDK_ControlSurfaceSuite},
        {suites_.mixer, kMIRVASDK_ControlSurfaceMixerSuite},
        {suites_.transport, kMIRVASDK_ControlSurfaceTransportSuite},
        {suites_.marker, kMIRVASDK_ControlSurfaceMarkerSuite},
        {suites_.command, kMIRVASDK_ControlSurfaceCommandSuite},
        {suites_.status, kMIRVASDK_ControlSurfaceStatusSuite},
    };
    // A null list is the broker's global one: never release there for a plug-in.
    if (suiteList_)
        for (const auto& [table, name] : acquired)
            if (table)
                (void)ReleasePluginSuite(suiteList_, name);
    ForgetSuites();
}

void InProcessPlugin::ForgetSuites()
{
    pluginSuite_ = nullptr;
    suites_ = {};
}

void InProcessPlugin::AbandonFailedLoad() noexcept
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

std::string InProcessPlugin::Unload()
{
    if (!module_)
        return {};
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
    return {};
}

template <typename Suite>
UString InProcessPlugin::CallStringEntry(const Suite* suite, StringEntry<Suite> entry) const
{
    UString result;
    if (suite && suite->*entry) {
        MIRVASDK_String handle{};
        if ((suite->*entry)(instance_, &handle) == MIRVASDK_Success)
            result = detail::TakePluginString(handle);
    }
    return result;
}

UString InProcessPlugin::GetPluginID() const
{
    return CallStringEntry(pluginSuite_, &MIRVASDK_ControlSurfacePluginSuite1::GetPluginID);
}

UString InProcessPlugin::GetPluginDisplayString() const
{
    return CallStringEntry(pluginSuite_, &MIRVASDK_ControlSurfacePluginSuite1::GetPluginDisplayString);
}

UString InProcessPlugin::GetSettings() const
{
    return CallStringEntry(pluginSuite_, &MIRVASDK_ControlSurfacePluginSuite1::GetSettings);
}

void InProcessPlugin::SetSettings(const UString& settings)
{
    const detail::CallScopedString handle(settings);
    (void)pluginSuite_->SetSettings(instance_, handle.get());
}

UString InProcessPlugin::GetStatusText() const
{
    return CallStringEntry(suites_.status, &MIRVASDK_ControlSurfaceStatusSuite1::GetStatusText);
}

bool InProcessPlugin::HasSettingsDialog() const
{
    MIRVASDK_Boolean hasDialog = 0;
    return pluginSuite_->HasSettingsDialog(instance_, &hasDialog) == MIRVASDK_Success && hasDialog == 1;
}

bool InProcessPlugin::RunSettingsDialog(void* parentWindow)
{
    MIRVASDK_Boolean changed = 0;
    return pluginSuite_->RunSettingsDialog(instance_, static_cast<MIRVASDK_PlatformWindow*>(parentWindow), &changed) ==
               MIRVASDK_Success &&
           changed == 1;
}

void InProcessPlugin::Suspend()
{
    if (pluginSuite_->Suspend)
        (void)pluginSuite_->Suspend(instance_);
}

void InProcessPlugin::Resume()
{
    if (pluginSuite_->Resume)
        (void)pluginSuite_->Resume(instance_);
}

MIRVASDK_ControlSurface* InProcessPlugin::Connect(MIRVASDK_ControlSurfaceHost* host)
{
    MIRVASDK_ControlSurface* surface = nullptr;
    (void)pluginSuite_->Connect(instance_, host, &surface);
    return surface;
}

void InProcessPlugin::Disconnect()
{
    (void)pluginSuite_->Disconnect(instance_);
}

} // namespace zorcontrolsurfacehost

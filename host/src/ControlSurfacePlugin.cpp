#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>

#include "BridgedPlugin.h"
#include "InProcessPlugin.h"

#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <unistd.h>

namespace zorcontrolsurfacehost {

namespace {

using zorcore::UString;

// One line of a bounded length, whatever the plug-in wrote.
UString OneStatusLine(UString text)
{
    if (text.size() > ControlSurfacePlugin::kMaxStatusTextLength) {
        std::size_t cut = ControlSurfacePlugin::kMaxStatusTextLength;
        if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF)
            --cut; // never half a surrogate pair
        text.resize(cut);
    }
    for (char16_t& c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    return text;
}

} // namespace

ControlSurfacePlugin::ControlSurfacePlugin(const UString& path)
    : path_(path), inProcess_(std::make_unique<InProcessPlugin>(path)), bridged_(std::make_unique<BridgedPlugin>(path))
{
}

ControlSurfacePlugin::~ControlSurfacePlugin()
{
    Unload();
}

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

PluginImplementation& ControlSurfacePlugin::Chosen() const
{
    if (ownProcess_)
        return *bridged_;
    return *inProcess_;
}

bool ControlSurfacePlugin::Load(unsigned long hostID)
{
    loadError_.clear();
    // Without the broker's registration suite no plug-in suite can be acquired: do not even
    // map the module, let alone run its code.
    if (!GetSuitesSuite()) {
        loadError_ = "the suite broker is not bound";
        return IsLoaded();
    }
    PluginImplementation& implementation = Chosen();
    if (implementation.Load(hostID, loadError_))
        loaded_ = &implementation;
    return IsLoaded();
}

void ControlSurfacePlugin::Unload()
{
    // Both ways: a load in process that failed half-way leaves the module mapped until now.
    PluginImplementation* const both[] = {bridged_.get(), inProcess_.get()};
    for (PluginImplementation* implementation : both)
        if (std::string why = implementation->Unload(); !why.empty())
            loadError_ = std::move(why);
    loaded_ = nullptr;
}

void ControlSurfacePlugin::SetStopHandler(StopHandler handler)
{
    bridged_->SetStopHandler(std::move(handler));
}

void ControlSurfacePlugin::SetTickClock(std::function<std::chrono::steady_clock::time_point()> clock)
{
    bridged_->SetTickClock(std::move(clock));
}

bool ControlSurfacePlugin::IsBridgeRunning() const
{
    return bridged_->IsRunning();
}

long ControlSurfacePlugin::GetBridgeProcessID() const
{
    return bridged_->ProcessID();
}

zorcore::ModuleHandle ControlSurfacePlugin::GetOSModule() const
{
    return inProcess_->GetOSModule();
}

UString ControlSurfacePlugin::GetPluginID() const
{
    return loaded_ ? loaded_->GetPluginID() : cachedID_;
}

UString ControlSurfacePlugin::GetPluginDisplayString() const
{
    return loaded_ ? loaded_->GetPluginDisplayString() : cachedDisplayName_;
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
    // Not loaded, a device in its own process still answers with what the host kept for it.
    return loaded_ ? loaded_->GetSettings() : Chosen().KeptSettings();
}

void ControlSurfacePlugin::SetSettings(const UString& settings)
{
    if (loaded_)
        loaded_->SetSettings(settings);
}

UString ControlSurfacePlugin::KeptSettings() const
{
    return bridged_->KeptSettings();
}

UString ControlSurfacePlugin::GetStatusText() const
{
    return loaded_ ? OneStatusLine(loaded_->GetStatusText()) : UString();
}

bool ControlSurfacePlugin::HasSettingsDialog() const
{
    return loaded_ && loaded_->HasSettingsDialog();
}

bool ControlSurfacePlugin::RunSettingsDialog(void* parentWindow)
{
    return loaded_ && loaded_->RunSettingsDialog(parentWindow);
}

void ControlSurfacePlugin::Suspend()
{
    if (loaded_)
        loaded_->Suspend();
}

void ControlSurfacePlugin::Resume()
{
    if (loaded_)
        loaded_->Resume();
}

MIRVASDK_ControlSurface* ControlSurfacePlugin::Connect(MIRVASDK_ControlSurfaceHost* host)
{
    if (!loaded_)
        return nullptr;
    surface_ = loaded_->Connect(host);
    return surface_;
}

void ControlSurfacePlugin::Disconnect()
{
    if (!loaded_)
        return;
    loaded_->Disconnect();
    surface_ = nullptr;
}

const PluginSuites& ControlSurfacePlugin::Suites() const
{
    static const PluginSuites none;
    return loaded_ ? loaded_->Suites() : none;
}

const MIRVASDK_ControlSurfaceSuite1* ControlSurfacePlugin::GetControlSurfaceSuite() const
{
    return Suites().surface;
}

const MIRVASDK_ControlSurfaceMixerSuite1* ControlSurfacePlugin::GetControlSurfaceMixerSuite() const
{
    return Suites().mixer;
}

const MIRVASDK_ControlSurfaceTransportSuite1* ControlSurfacePlugin::GetControlSurfaceTransportSuite() const
{
    return Suites().transport;
}

const MIRVASDK_ControlSurfaceMarkerSuite1* ControlSurfacePlugin::GetControlSurfaceMarkerSuite() const
{
    return Suites().marker;
}

const MIRVASDK_ControlSurfaceCommandSuite1* ControlSurfacePlugin::GetControlSurfaceCommandSuite() const
{
    return Suites().command;
}

const MIRVASDK_ControlSurfaceStatusSuite1* ControlSurfacePlugin::GetControlSurfaceStatusSuite() const
{
    return Suites().status;
}

} // namespace zorcontrolsurfacehost

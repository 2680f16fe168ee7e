/*
 * Passes the calls made on a plug-in to a bridge client, which Load starts and Unload ends. The
 * calls passed straight on need a successful Load first; IsRunning, ProcessID, KeptSettings and
 * Unload also work without one. Unload sets restoreOnConnect_ when it finds the process already
 * ended, and the next Connect that yields a surface clears it and replays the bindings held in
 * memory_, which the clients of successive loads share.
 */
#include "BridgedPlugin.h"

#include "BridgedDeviceMemory.h"
#include "ControlSurfaceBridgeClient.h"

#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>

#include "sdk/src/PluginStrings.h"

namespace zorcontrolsurfacehost {

using zorcore::UString;

BridgedPlugin::BridgedPlugin(const UString& path) : path_(path), memory_(std::make_shared<BridgedDeviceMemory>()) {}

BridgedPlugin::~BridgedPlugin()
{
    (void)Unload();
}

bool BridgedPlugin::IsRunning() const
{
    return process_ && process_->IsRunning();
}

long BridgedPlugin::ProcessID() const
{
    return process_ ? static_cast<long>(process_->ProcessID()) : 0;
}

bool BridgedPlugin::Load(unsigned long hostID, std::string& whyNot)
{
    if (std::string problem = ControlSurfacePlugin::CheckModuleFile(path_); !problem.empty()) {
        whyNot = std::move(problem);
        return false;
    }
    std::string error;
    // stopHandler_ is copied, so later loads use it again. A failed start leaves process_ null,
    // which is the not-loaded state.
    process_ = ControlSurfaceBridgeClient::Start(zorcore::UTF16to8(path_), hostID, stopHandler_, memory_, error);
    if (!process_) {
        whyNot = std::move(error);
        return false;
    }
    if (tickClock_)
        process_->SetTickClock(tickClock_);
    suites_ = {process_->SurfaceSuite(),  process_->MixerSuite(),   process_->TransportSuite(),
               process_->MarkerSuite(),   process_->CommandSuite(), nullptr};
    return true;
}

std::string BridgedPlugin::Unload()
{
    if (!process_)
        return {};
    // A process that ended by itself leaves its reason; an unload ends it quietly.
    std::string why;
    // Asked before Shutdown, after which IsRunning is false for a healthy process too.
    if (!process_->IsRunning()) {
        why = process_->StopReason();
        restoreOnConnect_ = true;
    }
    // RunSettingsDialog may hold another reference to the client, so the process is ended
    // explicitly and not left to the reset.
    process_->Shutdown();
    process_.reset();
    suites_ = {};
    return why;
}

UString BridgedPlugin::GetPluginID() const
{
    return process_->GetPluginID();
}

UString BridgedPlugin::GetPluginDisplayString() const
{
    return process_->GetPluginDisplayString();
}

UString BridgedPlugin::GetSettings() const
{
    return process_->IsRunning() ? process_->GetSettings() : KeptSettings();
}

void BridgedPlugin::SetSettings(const UString& settings)
{
    // The client notes the text in memory_ before sending it, so it is kept even if the call
    // fails.
    process_->SetSettings(settings);
}

UString BridgedPlugin::KeptSettings() const
{
    return restoreOnConnect_ ? memory_->Settings() : UString();
}

UString BridgedPlugin::GetStatusText() const
{
    return process_->GetStatusText();
}

bool BridgedPlugin::HasSettingsDialog() const
{
    return process_->HasSettingsDialog();
}

bool BridgedPlugin::RunSettingsDialog(void*)
{
    // Held: the host's loop runs while the dialog is open, and may unload the device.
    const std::shared_ptr<ControlSurfaceBridgeClient> process = process_;
    const bool changed = process->RunSettingsDialog();
    if (changed)
        (void)process->GetSettings(); // kept, should the process die before the next save
    return changed;
}

void BridgedPlugin::Suspend()
{
    process_->Suspend();
}

void BridgedPlugin::Resume()
{
    process_->Resume();
}

MIRVASDK_ControlSurface* BridgedPlugin::Connect(MIRVASDK_ControlSurfaceHost* host)
{
    MIRVASDK_ControlSurface* surface = process_->Connect(host);
    // A failed connection leaves the flag set, so a later one can still restore.
    if (surface && restoreOnConnect_) {
        restoreOnConnect_ = false;
        RestoreBindings(surface);
    }
    return surface;
}

void BridgedPlugin::Disconnect()
{
    process_->Disconnect();
}

void BridgedPlugin::RestoreBindings(MIRVASDK_ControlSurface* surface)
{
    const MIRVASDK_ControlSurfaceSuite1* surfaceSuite = suites_.surface;
    const MIRVASDK_ControlSurfaceCommandSuite1* commandSuite = suites_.command;
    if (!surfaceSuite || !surfaceSuite->GetCommandRef || !commandSuite || !commandSuite->SetUserButtonCommand)
        return;
    // This is a copy, and the memory's lock is free again during the loop: a successful
    // SetUserButtonCommand can note its binding in the same memory, which would block on that
    // mutex if it were still held here.
    const BridgedDeviceMemory::Bindings bindings = memory_->AllBindings();
    if (bindings.empty())
        return;
    MIRVASDK_ControlSurfaceCommand* command = nullptr;
    if (surfaceSuite->GetCommandRef(surface, &command) != MIRVASDK_Success || !command)
        return;
    // Results are ignored, so one refused binding does not stop the others.
    for (const auto& [buttonID, binding] : bindings) {
        const detail::CallScopedString button(buttonID), data(binding.data), id(binding.commandID);
        (void)commandSuite->SetUserButtonCommand(command, button.get(), data.get(), id.get());
    }
}

} // namespace zorcontrolsurfacehost

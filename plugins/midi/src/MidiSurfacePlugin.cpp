/*
 * Adapts the plug-in base class to the MIDI core held by device_: settings, transport lamps and
 * user buttons pass straight to the core, and the device starts and stops when the base asks.
 * Settings take one path, SetSettings, whether they come from the host as text or from the dialog.
 * That path restarts the surface only when the transport part has changed. The class adds no state
 * of its own besides device_.
 */
#include "MidiSurfacePlugin.h"

#include "MidiSettingsDialog.h"
#include "MidiPortTransport.h"

#include <mirvasdk/kit/PluginModule.h>
#include <zorui/PlatformWindow.h>

#include <iterator>

namespace zormidisurface {

namespace {

// The reference application's numbers behind the host calls that name none.
constexpr mirvasdk::kit::HostCalls::Conventions kConventions{.maxNameLength = 64,
                                                          .channelNavigation = ZORREFAPP_NAVIGATE_CHANNELS,
                                                          .secondsDisplay = ZORREFAPP_TIME_DISPLAY_SECONDS,
                                                          .channelComponent = ZORREFAPP_COMPONENT_EQ};

} // namespace

MidiSurfacePlugin::MidiSurfacePlugin() : SurfacePluginBase(kConventions), device_(Calls(), MidiMapLibrary::Default()) {}

MidiSurfacePlugin::~MidiSurfacePlugin()
{
    // Runs before the members and the base are torn down, so the device stops while the host calls
    // it took from the base still exist.
    device_.Stop();
}

void MidiSurfacePlugin::SetSettings(const std::string& settings)
{
    const MidiSettings before = device_.Core().GetSettings();
    // An error does not end the call: each one is reported, and the restart check below still runs
    // on what the core now holds.
    for (const std::string& error : device_.Core().ApplySettings(settings))
        device_.Report("MIDI surface settings: " + error);
    // Compares what the core holds before and after, not the text, so a change of bindings alone
    // leaves the connection up.
    if (device_.IsRunning() && !before.SameTransport(device_.Core().GetSettings()))
        RestartSurface();
}

bool MidiSurfacePlugin::RunSettingsDialog(MIRVASDK_PlatformWindow* parent)
{
    const MidiSettings before = device_.Core().GetSettings();
    std::string portsNote;
    std::vector<std::string> ports = zormidi::MidiPortTransport::AvailablePorts(portsNote);
    zorcore::RefPtr<MidiSettingsDialog> dialog(new MidiSettingsDialog(
        before, device_.Core().Maps(), std::move(ports), std::move(portsNote), &device_.Core(),
        reinterpret_cast<zorui::HWND>(parent)));
    const bool ok = dialog->RunModal() == zorui::kUI_DialogResponse_OK;
    // Done however the dialog ended: while capturing is on, controls act on nothing.
    device_.Core().SetCapturing(false);
    if (!ok || dialog->GetSettings() == before)
        return false;
    // Goes through the text form so that a changed port restarts the surface just as it would from
    // the host.
    SetSettings(dialog->GetSettings().Format());
    return true;
}

void MidiSurfacePlugin::StartSurface()
{
    device_.Start();
}

void MidiSurfacePlugin::StopSurface()
{
    device_.Stop();
}

MIRVASDK_Result MidiSurfacePlugin::OnTransportState(mirvasdk::kit::TransportLamp lamp, bool state)
{
    using mirvasdk::kit::TransportLamp;
    // The lamp's value is the index, so the order must follow TransportLamp; the assert below
    // catches a differing count, not a swapped pair.
    static constexpr MidiTargetKind kTargets[] = {MidiTargetKind::Stop,    MidiTargetKind::Play,  MidiTargetKind::Record,
                                                  MidiTargetKind::Rewind,  MidiTargetKind::Forward, MidiTargetKind::Cycle,
                                                  MidiTargetKind::Pause};
    static_assert(std::size(kTargets) == static_cast<std::size_t>(TransportLamp::Count));
    if (lamp < TransportLamp::Count)
        device_.Core().SetTransportLamp(kTargets[static_cast<std::size_t>(lamp)], state);
    return MIRVASDK_Success;
}

MIRVASDK_Result MidiSurfacePlugin::GetMaxChannelStripCount(MIRVASDK_U32& outCount)
{
    outCount = device_.Core().GetSettings().bankSize;
    return MIRVASDK_Success;
}

bool MidiSurfacePlugin::GetUserButtonID(MIRVASDK_U32 index, std::string& outID) const
{
    if (index >= MidiTarget::kUserButtons)
        return false;
    // Indexes count from 0 and identifiers from 1: index 0 gives "user1".
    outID = "user" + std::to_string(index + 1);
    return true;
}

bool MidiSurfacePlugin::GetUserButtonDisplayName(const std::string& buttonID, std::string& outName) const
{
    if (!MidiSettings::IsButtonID(buttonID))
        return false;
    // Cuts off the four letters of "user", so "user12" becomes "MIDI User 12"; the check above
    // must come first, as substr throws on a shorter string.
    outName = "MIDI User " + buttonID.substr(4);
    return true;
}

bool MidiSurfacePlugin::SetUserButtonCommand(const std::string& buttonID, const std::string& commandData,
                                             const std::string& commandID)
{
    return device_.Core().SetButton(buttonID, {commandData, commandID});
}

bool MidiSurfacePlugin::GetUserButtonCommand(const std::string& buttonID, std::string& outCommandData,
                                             std::string& outCommandID) const
{
    // Filled in a local, so the outputs stay untouched when the identifier is refused.
    MidiSettings::Button button;
    if (!device_.Core().GetButton(buttonID, button))
        return false;
    outCommandData = button.commandData;
    outCommandID = button.commandID;
    return true;
}

} // namespace zormidisurface

MIRVASDK_KIT_EXPORT_PLUGIN(zormidisurface::MidiSurfacePlugin)

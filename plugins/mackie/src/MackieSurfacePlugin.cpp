/*
 * Forwards the host's calls to a MackieDevice and the core inside it, and turns the core's answers
 * back into the host's result codes and out parameters. Starting, stopping and ticking go to the
 * device itself; settings, host reports and user buttons go through device_.Core(). Most reports
 * drop their arguments and just invalidate the strips, so the core reads the host afresh instead
 * of patching a copy from the arguments. Settings from the host and from the dialog meet in
 * SetSettings, which decides whether the surface has to restart.
 */
#include "MackieSurfacePlugin.h"

#include "MackieButtonTable.h"
#include "MackieSettingsDialog.h"
#include "MidiPortTransport.h"

#include <mirvasdk/kit/PluginModule.h>
#include <zorui/PlatformWindow.h>

namespace zormackie {

namespace {

// The reference application's numbers behind the host calls that name none.
constexpr mirvasdk::kit::HostCalls::Conventions kConventions{.maxNameLength = 32,
                                                          .channelNavigation = ZORREFAPP_NAVIGATE_CHANNELS,
                                                          .secondsDisplay = ZORREFAPP_TIME_DISPLAY_SECONDS,
                                                          .channelComponent = ZORREFAPP_COMPONENT_EQ};

} // namespace

// The base is constructed before the member, so Calls() can already be used to initialise device_.
MackieSurfacePlugin::MackieSurfacePlugin() : SurfacePluginBase(kConventions), device_(Calls()) {}

MackieSurfacePlugin::~MackieSurfacePlugin()
{
    // Stops the device while it and the base whose calls it was given still exist; both are
    // destroyed only after this body.
    device_.Stop();
}

std::string MackieSurfacePlugin::GetPluginID() const
{
    return kPluginID;
}

std::string MackieSurfacePlugin::GetPluginDisplayString() const
{
    return "Mackie Control Surface";
}

std::string MackieSurfacePlugin::GetSettings() const
{
    return device_.Core().GetSettingsText();
}

void MackieSurfacePlugin::SetSettings(const std::string& settings)
{
    // The old settings must be read before ApplySettings replaces them, or there would be nothing
    // to compare the transports with. A change of other settings, such as a button command, takes
    // effect without a restart.
    const MackieSettings before = device_.Core().GetSettings();
    const MackieSettings after = device_.Core().ApplySettings(settings);
    // Other ports or another unit order: the units start again on their new transports.
    if (device_.IsRunning() && !before.SameTransports(after))
        RestartSurface();
}

bool MackieSurfacePlugin::RunSettingsDialog(MIRVASDK_PlatformWindow* parent)
{
    const MackieSettings before = device_.Core().GetSettings();
    std::string portsNote;
    // AvailablePorts fills portsNote when it has something to explain, so it must run before the
    // note is moved into the dialog.
    std::vector<std::string> ports = zormidi::MidiPortTransport::AvailablePorts(portsNote);
    zorcore::RefPtr<MackieSettingsDialog> dialog(new MackieSettingsDialog(
        before, std::move(ports), std::move(portsNote), reinterpret_cast<zorui::HWND>(parent), device_.Status()));
    // Cancelling and confirming without a change both return false, and neither touches the core.
    if (dialog->RunModal() != zorui::kUI_DialogResponse_OK || dialog->GetSettings() == before)
        return false;
    // Goes through the text form and SetSettings, so a change from the dialog follows the same
    // restart rule as one from the host.
    SetSettings(dialog->GetSettings().Format());
    return true;
}

void MackieSurfacePlugin::StartSurface()
{
    device_.Start();
}

void MackieSurfacePlugin::StopSurface()
{
    device_.Stop();
}

// Idle with no unit online and no query for one due: a bridged device's ticks then stay
// home until a unit turns up.
mirvasdk::kit::TickResult MackieSurfacePlugin::OnControlSurfaceUpdateTick()
{
    return device_.Tick();
}

MIRVASDK_Result MackieSurfacePlugin::OnTransportState(mirvasdk::kit::TransportLamp lamp, bool state)
{
    device_.Core().SetTransportLamp(lamp, state);
    return MIRVASDK_Success;
}

MIRVASDK_Result MackieSurfacePlugin::SetTimeDisplay(MIRVASDK_U32 kind, const std::string& text)
{
    device_.Core().SetTimeDisplay(kind, text);
    return MIRVASDK_Success;
}

MIRVASDK_Result MackieSurfacePlugin::GetMaxChannelStripCount(MIRVASDK_U32& outCount)
{
    // Counts strips over every unit, not just the main one: a main unit with one extender gives 2
    // * 8 = 16.
    outCount = static_cast<MIRVASDK_U32>(device_.Core().GetUnitCount() * MackieSurfaceCore::kStripsPerUnit);
    return MIRVASDK_Success;
}

// Every host report refreshes what the units show at once; meters are read on the ticks.
MIRVASDK_Result MackieSurfacePlugin::ChannelConfigChanged(MIRVASDK_U32, MIRVASDK_U32)
{
    // Which channel changed, and what about it, is not passed on; the whole view is refreshed.
    device_.Core().InvalidateStrips();
    return MIRVASDK_Success;
}

MIRVASDK_Result MackieSurfacePlugin::SelectionChanged()
{
    device_.Core().InvalidateStrips();
    return MIRVASDK_Success;
}

MIRVASDK_Result MackieSurfacePlugin::SetChannelState(MIRVASDK_U32, MIRVASDK_U32, bool)
{
    device_.Core().InvalidateStrips();
    return MIRVASDK_Success;
}

MIRVASDK_Result MackieSurfacePlugin::SetChannelOffset(MIRVASDK_U32 offset)
{
    device_.Core().SetChannelOffset(offset);
    return MIRVASDK_Success;
}

MIRVASDK_Result MackieSurfacePlugin::SetChannelCount(MIRVASDK_U32)
{
    device_.Core().InvalidateStrips();
    return MIRVASDK_Success;
}

MIRVASDK_Result MackieSurfacePlugin::SetRudeSoloState(bool state)
{
    device_.Core().SetRudeSolo(state);
    return MIRVASDK_Success;
}

MIRVASDK_Result MackieSurfacePlugin::SetComponentBypass(MIRVASDK_U32, MIRVASDK_U32, bool)
{
    device_.Core().InvalidateStrips();
    return MIRVASDK_Success;
}

MIRVASDK_Result MackieSurfacePlugin::SetComponentParameter(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_F32)
{
    device_.Core().InvalidateStrips();
    return MIRVASDK_Success;
}

MIRVASDK_U32 MackieSurfacePlugin::GetUserButtonCount() const
{
    return static_cast<MIRVASDK_U32>(MackieButtonTable::Count());
}

bool MackieSurfacePlugin::GetUserButtonID(MIRVASDK_U32 index, std::string& outID) const
{
    // At is reached only with an index below Count(); outID keeps its old value otherwise.
    if (index >= MackieButtonTable::Count())
        return false;
    outID = MackieButtonTable::At(index).id;
    return true;
}

bool MackieSurfacePlugin::GetUserButtonDisplayName(const std::string& buttonID, std::string& outName) const
{
    const MackieUserButton* button = MackieButtonTable::ForID(buttonID);
    if (!button)
        return false;
    outName = button->name;
    return true;
}

bool MackieSurfacePlugin::SetUserButtonCommand(const std::string& buttonID, const std::string& commandData,
                                               const std::string& commandID)
{
    // The braces fill the button with the data first and the identifier second, the order of this
    // method's own parameters. An unknown button identifier gives false.
    return device_.Core().SetButton(buttonID, {commandData, commandID});
}

bool MackieSurfacePlugin::GetUserButtonCommand(const std::string& buttonID, std::string& outCommandData,
                                               std::string& outCommandID) const
{
    MackieSettings::Button button;
    if (!device_.Core().GetButton(buttonID, button))
        return false;
    // Both outputs are written only after the lookup succeeded, so a failed call leaves the
    // caller's strings as they were.
    outCommandData = button.commandData;
    outCommandID = button.commandID;
    return true;
}

} // namespace zormackie

MIRVASDK_KIT_EXPORT_PLUGIN(zormackie::MackieSurfacePlugin)

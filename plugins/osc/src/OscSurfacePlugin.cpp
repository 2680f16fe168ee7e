#include "OscSurfacePlugin.h"

#include "OscSettingsDialog.h"

#include <mirvasdk/kit/PluginModule.h>
#include <zorui/PlatformWindow.h>

#include <cstdio>

namespace zorosc {

namespace {

// "button1" .. "button8" -> 0..7; -1 for anything else.
int ButtonIndex(const std::string& id)
{
    if (id.size() != 7 || id.compare(0, 6, "button") != 0 || id[6] < '1' ||
        id[6] > '0' + static_cast<int>(OscSettings::kButtonCount))
        return -1;
    return id[6] - '1';
}

} // namespace

OscSurfacePlugin::OscSurfacePlugin() : device_(bridge_)
{
    // Why a tablet gets nothing: each refused address once a minute at most.
    device_.Core().SetNoticeHandler([](const std::string& notice) {
        std::fprintf(stderr, "OSC surface: %s\n", notice.c_str());
    });
}

OscSurfacePlugin::~OscSurfacePlugin()
{
    device_.Stop();
}

std::string OscSurfacePlugin::GetPluginID() const
{
    return kPluginID;
}

std::string OscSurfacePlugin::GetPluginDisplayString() const
{
    return "OSC Control Surface";
}

std::string OscSurfacePlugin::GetSettings() const
{
    return device_.Core().GetSettingsText();
}

void OscSurfacePlugin::SetSettings(const std::string& settings)
{
    ApplySettings(settings);
}

void OscSurfacePlugin::ApplySettings(const std::string& settings)
{
    // A refused value keeps the one before; the user hears which and why.
    for (const std::string& message : device_.Core().ApplySettings(settings))
        std::fprintf(stderr, "OSC surface: %s\n", message.c_str());
    const OscSettings now = device_.Core().GetSettings();
    if (device_.IsRunning() && (now.port != device_.GetListeningPort() || now.listen != device_.GetListeningAddress()))
        Listen();
}

bool OscSurfacePlugin::RunSettingsDialog(MIRVASDK_PlatformWindow* parent)
{
    const OscSettings before = device_.Core().GetSettings();
    zorcore::RefPtr<OscSettingsDialog> dialog(
        new OscSettingsDialog(before, reinterpret_cast<zorui::HWND>(parent), device_.Core().RefusedText()));
    if (dialog->RunModal() != zorui::kUI_DialogResponse_OK || dialog->GetSettings() == before)
        return false;
    ApplySettings(dialog->GetSettings().Format());
    return true;
}

void OscSurfacePlugin::Suspend()
{
    suspended_ = true;
    device_.Stop();
}

void OscSurfacePlugin::Resume()
{
    suspended_ = false;
    Listen();
}

void OscSurfacePlugin::OnConnect()
{
    mirvasdk::kit::HostServices& services = Host();
    device_.Stop();
    bridge_.SetRefs({&services, HostTransport(), HostMixer(), HostCommand(), HostMarker()});
    Listen();
}

void OscSurfacePlugin::OnDisconnect()
{
    // The host reference is invalid once this returns: the device thread must be gone.
    device_.Stop();
    bridge_.SetRefs({});
}

// The host's worker tick, while connected: strip feedback and heartbeats ride on it, so the
// device thread sleeps until a datagram comes. Without a client that wants them it is idle.
mirvasdk::kit::TickResult OscSurfacePlugin::OnControlSurfaceUpdateTick()
{
    return device_.HostTick() ? mirvasdk::kit::TickResult::kIdle : mirvasdk::kit::TickResult::kWorked;
}

std::string OscSurfacePlugin::GetStatusText() const
{
    const OscSurfaceCore::Refused refused = device_.Core().GetRefused();
    if (refused.packets == 0)
        return {};
    // Past the addresses kept, further ones are only counted.
    const std::string clients = std::to_string(refused.addresses) +
                                (refused.addresses >= OscSurfaceCore::kMaxRefusedAddresses ? " or more" : "") +
                                (refused.addresses == 1 ? " client" : " clients");
    return "refused " + std::to_string(refused.packets) + (refused.packets == 1 ? " packet" : " packets") +
           " from " + clients;
}

void OscSurfacePlugin::Listen()
{
    device_.Stop();
    if (!IsConnected() || suspended_)
        return;
    const OscSettings settings = device_.Core().GetSettings();
    // The one thing a user must hear about: the surface is deaf until the port is free.
    std::string why;
    const bool v6 = settings.listen.find(':') != std::string::npos;
    const std::string where = v6 ? "[" + settings.listen + "]" : settings.listen;
    if (!device_.Start(settings.listen, settings.port, &why))
        std::fprintf(stderr, "OSC surface: cannot listen on %s port %s: %s\n", settings.listen.c_str(),
                     OscSettings::FormatListenPort(settings.port).c_str(), why.c_str());
    else // where clients reach it (with port=auto, the port the system chose)
        std::fprintf(stderr, "OSC surface: listening on %s:%u, clients: %s\n", where.c_str(),
                     static_cast<unsigned>(device_.GetBoundPort()),
                     settings.allow.Empty() ? "loopback only" : settings.allow.Format().c_str());
}

MIRVASDK_Result OscSurfacePlugin::SetStopState(bool state)
{
    device_.Core().HostTransportLamp(OscTransportLamp::Stop, state);
    return MIRVASDK_Success;
}

MIRVASDK_Result OscSurfacePlugin::SetPlayState(bool state)
{
    device_.Core().HostTransportLamp(OscTransportLamp::Play, state);
    return MIRVASDK_Success;
}

MIRVASDK_Result OscSurfacePlugin::SetRecordState(bool state)
{
    device_.Core().HostTransportLamp(OscTransportLamp::Record, state);
    return MIRVASDK_Success;
}

MIRVASDK_Result OscSurfacePlugin::SetRewindState(bool state)
{
    device_.Core().SetTransportLamp(OscTransportLamp::Rewind, state);
    return MIRVASDK_Success;
}

MIRVASDK_Result OscSurfacePlugin::SetForwardState(bool state)
{
    device_.Core().SetTransportLamp(OscTransportLamp::Forward, state);
    return MIRVASDK_Success;
}

MIRVASDK_Result OscSurfacePlugin::SetCycleState(bool state)
{
    device_.Core().SetTransportLamp(OscTransportLamp::Cycle, state);
    return MIRVASDK_Success;
}

MIRVASDK_Result OscSurfacePlugin::SetPauseState(bool state)
{
    device_.Core().SetTransportLamp(OscTransportLamp::Pause, state);
    return MIRVASDK_Success;
}

MIRVASDK_Result OscSurfacePlugin::SetTimeDisplay(MIRVASDK_U32 kind, const std::string& text)
{
    device_.Core().SetTimeDisplay(kind, text);
    return MIRVASDK_Success;
}

MIRVASDK_Result OscSurfacePlugin::GetMaxChannelStripCount(MIRVASDK_U32& outCount)
{
    outCount = OscClientSurface::kDefaultBankSize;
    return MIRVASDK_Success;
}

// Strip feedback is polled and compared on each tick: a fader report (on every move of it)
// needs nothing more; another report is a layout change and resends every strip.
MIRVASDK_Result OscSurfacePlugin::ChannelConfigChanged(MIRVASDK_U32 channelID, MIRVASDK_U32 what)
{
    device_.Core().ChannelChanged(channelID, what);
    return MIRVASDK_Success;
}

MIRVASDK_Result OscSurfacePlugin::SelectionChanged()
{
    return MIRVASDK_Success;
}

MIRVASDK_Result OscSurfacePlugin::SetChannelState(MIRVASDK_U32, MIRVASDK_U32, bool)
{
    return MIRVASDK_Success;
}

MIRVASDK_Result OscSurfacePlugin::SetChannelOffset(MIRVASDK_U32)
{
    return MIRVASDK_Success;
}

MIRVASDK_Result OscSurfacePlugin::SetChannelCount(MIRVASDK_U32)
{
    device_.Core().InvalidateStrips();
    return MIRVASDK_Success;
}

MIRVASDK_Result OscSurfacePlugin::MarkerChanged(MIRVASDK_U32)
{
    return MIRVASDK_Success;
}

MIRVASDK_Result OscSurfacePlugin::RebuildMarkers()
{
    return MIRVASDK_Success;
}

MIRVASDK_U32 OscSurfacePlugin::GetUserButtonCount() const
{
    return OscSettings::kButtonCount;
}

bool OscSurfacePlugin::GetUserButtonID(MIRVASDK_U32 index, std::string& outID) const
{
    if (index >= OscSettings::kButtonCount)
        return false;
    outID = "button" + std::to_string(index + 1);
    return true;
}

bool OscSurfacePlugin::GetUserButtonDisplayName(const std::string& buttonID, std::string& outName) const
{
    const int index = ButtonIndex(buttonID);
    if (index < 0)
        return false;
    outName = "User Button " + std::to_string(index + 1);
    return true;
}

bool OscSurfacePlugin::SetUserButtonCommand(const std::string& buttonID, const std::string& commandData,
                                            const std::string& commandID)
{
    const int index = ButtonIndex(buttonID);
    if (index < 0)
        return false;
    device_.Core().SetButton(static_cast<std::size_t>(index), {commandData, commandID});
    return true;
}

bool OscSurfacePlugin::GetUserButtonCommand(const std::string& buttonID, std::string& outCommandData,
                                            std::string& outCommandID) const
{
    const int index = ButtonIndex(buttonID);
    if (index < 0)
        return false;
    const OscSettings::Button button = device_.Core().GetButton(static_cast<std::size_t>(index));
    outCommandData = button.commandData;
    outCommandID = button.commandID;
    return true;
}

} // namespace zorosc

MIRVASDK_KIT_EXPORT_PLUGIN(zorosc::OscSurfacePlugin)

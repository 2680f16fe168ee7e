#include "OscSurfacePlugin.h"

#include "NetListen.h"
#include "OscSettingsDialog.h"

#include <mirvasdk/kit/NumberedButtons.h>
#include <mirvasdk/kit/PluginModule.h>
#include <zorui/PlatformWindow.h>

#include <cstdio>

namespace zorosc {

namespace {

constexpr mirvasdk::kit::NumberedButtons kButtons{OscSettings::kButtonCount};

// The reference application's numbers behind the host calls that name none.
constexpr mirvasdk::kit::HostCalls::Conventions kConventions{.maxNameLength = 64,
                                                          .channelNavigation = ZORREFAPP_NAVIGATE_CHANNELS,
                                                          .secondsDisplay = ZORREFAPP_TIME_DISPLAY_SECONDS,
                                                          .channelComponent = ZORREFAPP_COMPONENT_EQ};

} // namespace

OscSurfacePlugin::OscSurfacePlugin()
    : SurfacePluginBase(kConventions), device_(Calls()), buttons_(kButtons, device_.Core())
{
    OfferButtons(buttons_);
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
        RestartSurface();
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

void OscSurfacePlugin::StartSurface()
{
    const OscSettings settings = device_.Core().GetSettings();
    // The one thing a user must hear about: the surface is deaf until the port is free.
    std::string why;
    const bool v6 = settings.listen.find(':') != std::string::npos;
    const std::string where = v6 ? "[" + settings.listen + "]" : settings.listen;
    if (!device_.Start(settings.listen, settings.port, &why))
        std::fprintf(stderr, "OSC surface: cannot listen on %s port %s: %s\n", settings.listen.c_str(),
                     zornet::NetListen::FormatListenPort(settings.port).c_str(), why.c_str());
    else // where clients reach it (with port=auto, the port the system chose)
        std::fprintf(stderr, "OSC surface: listening on %s:%u, clients: %s\n", where.c_str(),
                     static_cast<unsigned>(device_.GetBoundPort()),
                     settings.allow.Empty() ? "loopback only" : settings.allow.Format().c_str());
}

void OscSurfacePlugin::StopSurface()
{
    device_.Stop();
}

// Play, stop and record are read back from the host as they are now (a report may be stale).
MIRVASDK_Result OscSurfacePlugin::OnTransportState(mirvasdk::kit::TransportLamp lamp, bool state)
{
    device_.Core().HostTransportLamp(lamp, state);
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

MIRVASDK_Result OscSurfacePlugin::SetChannelCount(MIRVASDK_U32)
{
    device_.Core().InvalidateStrips();
    return MIRVASDK_Success;
}

} // namespace zorosc

MIRVASDK_KIT_EXPORT_PLUGIN(zorosc::OscSurfacePlugin)

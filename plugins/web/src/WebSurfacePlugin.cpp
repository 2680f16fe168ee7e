#include "WebSurfacePlugin.h"

#include "NetListen.h"
#include "WebSettingsDialog.h"

#include <mirvasdk/kit/NumberedButtons.h>
#include <mirvasdk/kit/PluginModule.h>
#include <zorrefapp/RefAppProfile.h>
#include <zorui/PlatformWindow.h>

#include <cstdio>

namespace zorweb {

namespace {

constexpr mirvasdk::kit::NumberedButtons kButtons{WebSettings::kButtonCount};

// The reference application's numbers behind the host calls that name none.
constexpr mirvasdk::kit::HostCalls::Conventions kConventions{.maxNameLength = 64,
                                                          .channelNavigation = ZORREFAPP_NAVIGATE_CHANNELS,
                                                          .secondsDisplay = ZORREFAPP_TIME_DISPLAY_SECONDS,
                                                          .channelComponent = ZORREFAPP_COMPONENT_EQ};

} // namespace

WebSurfacePlugin::WebSurfacePlugin()
    : SurfacePluginBase(kConventions), core_(Calls()), server_(core_), buttons_(kButtons, core_)
{
    OfferButtons(buttons_);
}

WebSurfacePlugin::~WebSurfacePlugin()
{
    server_.Stop();
}

std::string WebSurfacePlugin::GetPluginID() const
{
    return kPluginID;
}

std::string WebSurfacePlugin::GetPluginDisplayString() const
{
    return "Browser Control Surface";
}

std::string WebSurfacePlugin::GetSettings() const
{
    return core_.GetSettingsText();
}

void WebSurfacePlugin::SetSettings(const std::string& settings)
{
    ApplySettings(settings);
}

void WebSurfacePlugin::ApplySettings(const std::string& settings)
{
    for (const std::string& message : core_.ApplySettings(settings))
        std::fprintf(stderr, "Web surface: %s\n", message.c_str());
    const WebSettings now = core_.GetSettings();
    // Who may connect changed: the server starts over with it (pages reconnect on their own).
    const WebSettings& serving = server_.Settings();
    if (server_.IsRunning() && (now.port != server_.ConfiguredPort() || now.listen != serving.listen ||
                                !(now.allow == serving.allow) || now.token != serving.token || now.pairingAlways != serving.pairingAlways ||
                                now.maxClients != serving.maxClients))
        RestartSurface();
}

bool WebSurfacePlugin::RunSettingsDialog(MIRVASDK_PlatformWindow* parent)
{
    core_.EnsureToken();
    const WebSettings before = core_.GetSettings();
    zorcore::RefPtr<WebSettingsDialog> dialog(
        new WebSettingsDialog(before, server_.BoundPort(), reinterpret_cast<zorui::HWND>(parent)));
    if (dialog->RunModal() != zorui::kUI_DialogResponse_OK || dialog->GetSettings() == before)
        return false;
    ApplySettings(dialog->GetSettings().Format());
    return true;
}

void WebSurfacePlugin::OnControlSurfaceUpdateTimer()
{
    server_.PollFromHost();
}

void WebSurfacePlugin::StartSurface()
{
    // Off loopback nothing is served without the token, so there always is one.
    core_.EnsureToken();
    const WebSettings settings = core_.GetSettings();
    std::string why;
    if (!server_.Start(settings.listen, settings.port, &why)) {
        std::fprintf(stderr, "Web surface: cannot listen on %s port %s: %s\n", settings.listen.c_str(),
                     zornet::NetListen::FormatListenPort(settings.port).c_str(), why.c_str());
        return;
    }
    std::fprintf(stderr, "Web surface: listening on %s, clients: %s; open %s\n",
                 zornet::NetListen::HostPort(settings.listen, server_.BoundPort()).c_str(),
                 settings.allow.Empty() ? "loopback only" : settings.allow.Format().c_str(),
                 settings.PageAddress(server_.BoundPort()).c_str());
    if (settings.NeedsToken())
        std::fprintf(stderr, "Web surface: plain HTTP without TLS: the page, its token and every move cross the "
                             "network unencrypted; use it on a network you trust\n");
}

void WebSurfacePlugin::StopSurface()
{
    server_.Stop();
}

MIRVASDK_Result WebSurfacePlugin::OnTransportState(mirvasdk::kit::TransportLamp lamp, bool state)
{
    core_.SetTransportLamp(lamp, state);
    server_.RequestPoll();
    return MIRVASDK_Success;
}

MIRVASDK_Result WebSurfacePlugin::SetTimeDisplay(MIRVASDK_U32 kind, const std::string& text)
{
    if (kind == ZORREFAPP_TIME_DISPLAY_TIMECODE) {
        core_.SetTimeDisplay(text);
        server_.RequestPoll();
    }
    return MIRVASDK_Success;
}

MIRVASDK_Result WebSurfacePlugin::GetMaxChannelStripCount(MIRVASDK_U32& outCount)
{
    outCount = WebSurfaceCore::kMaxBankSize;
    return MIRVASDK_Success;
}

// Strips are read from the host on each poll; a notification only makes the next one sooner.
MIRVASDK_Result WebSurfacePlugin::ChannelConfigChanged(MIRVASDK_U32, MIRVASDK_U32)
{
    server_.RequestPoll();
    return MIRVASDK_Success;
}

MIRVASDK_Result WebSurfacePlugin::SelectionChanged()
{
    server_.RequestPoll();
    return MIRVASDK_Success;
}

MIRVASDK_Result WebSurfacePlugin::SetChannelState(MIRVASDK_U32, MIRVASDK_U32, bool)
{
    server_.RequestPoll();
    return MIRVASDK_Success;
}

MIRVASDK_Result WebSurfacePlugin::SetChannelCount(MIRVASDK_U32)
{
    server_.RequestPoll();
    return MIRVASDK_Success;
}

MIRVASDK_Result WebSurfacePlugin::MarkerChanged(MIRVASDK_U32)
{
    core_.InvalidateMarkers();
    server_.RequestPoll();
    return MIRVASDK_Success;
}

MIRVASDK_Result WebSurfacePlugin::RebuildMarkers()
{
    core_.InvalidateMarkers();
    server_.RequestPoll();
    return MIRVASDK_Success;
}

} // namespace zorweb

MIRVASDK_KIT_EXPORT_PLUGIN(zorweb::WebSurfacePlugin)

#pragma once

#include "WebServer.h"
#include "WebSurfaceCore.h"

#include <mirvasdk/kit/NumberedButtons.h>
#include <mirvasdk/kit/SurfacePluginBase.h>
#include <zorrefapp/RefAppProfile.h>

namespace zorweb {

// The browser control surface as a plug-in: serves its page and WebSocket (on 127.0.0.1
// unless the settings say otherwise) while connected, each open page a surface of its own,
// and offers eight user buttons whose commands live in its settings text.
class WebSurfacePlugin : public mirvasdk::kit::SurfacePluginBase {
public:
    static constexpr const char* kPluginID = "zor.web.surface";

    WebSurfacePlugin();
    ~WebSurfacePlugin() override;

    std::string GetPluginID() const override;
    std::string GetPluginDisplayString() const override;
    std::string GetSettings() const override;
    void SetSettings(const std::string& settings) override;
    bool HasSettingsDialog() const override { return true; }
    bool RunSettingsDialog(MIRVASDK_PlatformWindow* parent) override;
    void OnControlSurfaceUpdateTimer() override;

    MIRVASDK_Result OnTransportState(mirvasdk::kit::TransportLamp lamp, bool state) override;
    MIRVASDK_Result SetTimeDisplay(MIRVASDK_U32 kind, const std::string& text) override;

    MIRVASDK_Result GetMaxChannelStripCount(MIRVASDK_U32& outCount) override;
    MIRVASDK_Result ChannelConfigChanged(MIRVASDK_U32 channelID, MIRVASDK_U32 what) override;
    MIRVASDK_Result SelectionChanged() override;
    MIRVASDK_Result SetChannelState(MIRVASDK_U32 channelID, MIRVASDK_U32 state, bool value) override;
    MIRVASDK_Result SetChannelCount(MIRVASDK_U32 count) override;
    MIRVASDK_Result MarkerChanged(MIRVASDK_U32 index) override;
    MIRVASDK_Result RebuildMarkers() override;

private:
    void StartSurface() override;
    void StopSurface() override;
    void ApplySettings(const std::string& settings);

    WebSurfaceCore core_;
    WebServer server_;
    mirvasdk::kit::NumberedButtons::Stored<WebSurfaceCore> buttons_;
};

} // namespace zorweb

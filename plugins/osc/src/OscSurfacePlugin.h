#pragma once

#include "OscDevice.h"

#include <mirvasdk/kit/NumberedButtons.h>
#include <mirvasdk/kit/SurfacePluginBase.h>
#include <zorrefapp/RefAppProfile.h>

#include <mutex>

namespace zorosc {

// The OSC control surface as a plug-in: listens (on 127.0.0.1 unless the settings say
// otherwise) while connected, mirrors the host's transport, mixer and time display to each of
// its clients and offers eight user buttons whose commands live in its settings text.
class OscSurfacePlugin : public mirvasdk::kit::SurfacePluginBase {
public:
    static constexpr const char* kPluginID = "zor.osc.surface";

    OscSurfacePlugin();
    ~OscSurfacePlugin() override;

    std::string GetPluginID() const override;
    std::string GetPluginDisplayString() const override;
    std::string GetSettings() const override;
    void SetSettings(const std::string& settings) override;
    bool HasSettingsDialog() const override { return true; }
    bool RunSettingsDialog(MIRVASDK_PlatformWindow* parent) override;
    mirvasdk::kit::TickResult OnControlSurfaceUpdateTick() override;
    // "refused 12 packets from 2 clients" while anyone outside allow= was refused.
    std::string GetStatusText() const override;

    MIRVASDK_Result OnTransportState(mirvasdk::kit::TransportLamp lamp, bool state) override;
    MIRVASDK_Result SetTimeDisplay(MIRVASDK_U32 kind, const std::string& text) override;

    MIRVASDK_Result GetMaxChannelStripCount(MIRVASDK_U32& outCount) override;
    MIRVASDK_Result ChannelConfigChanged(MIRVASDK_U32 channelID, MIRVASDK_U32 what) override;
    MIRVASDK_Result SetChannelCount(MIRVASDK_U32 count) override;

private:
    void StartSurface() override;
    void StopSurface() override;
    void ApplySettings(const std::string& settings);

    OscDevice device_;
    mirvasdk::kit::NumberedButtons::Stored<OscSurfaceCore> buttons_;
};

} // namespace zorosc

#pragma once

#include "OscDevice.h"
#include "OscHostBridge.h"

#include <mirvasdk/kit/PluginBase.h>

#include <mutex>

namespace zorosc {

// The OSC control surface as a plug-in: listens (on 127.0.0.1 unless the settings say
// otherwise) while connected, mirrors the host's transport, mixer and time display to each of
// its clients and offers eight user buttons whose commands live in its settings text.
class OscSurfacePlugin : public mirvasdk::kit::ControlSurfacePluginBase {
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
    void Suspend() override;
    void Resume() override;
    void OnConnect() override;
    void OnDisconnect() override;
    mirvasdk::kit::TickResult OnControlSurfaceUpdateTick() override;
    // "refused 12 packets from 2 clients" while anyone outside allow= was refused.
    std::string GetStatusText() const override;

    MIRVASDK_Result SetStopState(bool state) override;
    MIRVASDK_Result SetPlayState(bool state) override;
    MIRVASDK_Result SetRecordState(bool state) override;
    MIRVASDK_Result SetRewindState(bool state) override;
    MIRVASDK_Result SetForwardState(bool state) override;
    MIRVASDK_Result SetCycleState(bool state) override;
    MIRVASDK_Result SetPauseState(bool state) override;
    MIRVASDK_Result SetTimeDisplay(MIRVASDK_U32 kind, const std::string& text) override;

    MIRVASDK_Result GetMaxChannelStripCount(MIRVASDK_U32& outCount) override;
    MIRVASDK_Result ChannelConfigChanged(MIRVASDK_U32 channelID, MIRVASDK_U32 what) override;
    MIRVASDK_Result SelectionChanged() override;
    MIRVASDK_Result SetChannelState(MIRVASDK_U32 channelID, MIRVASDK_U32 state, bool value) override;
    MIRVASDK_Result SetChannelOffset(MIRVASDK_U32 offset) override;
    MIRVASDK_Result SetChannelCount(MIRVASDK_U32 count) override;
    MIRVASDK_Result MarkerChanged(MIRVASDK_U32 index) override;
    MIRVASDK_Result RebuildMarkers() override;

    MIRVASDK_U32 GetUserButtonCount() const override;
    bool GetUserButtonID(MIRVASDK_U32 index, std::string& outID) const override;
    bool GetUserButtonDisplayName(const std::string& buttonID, std::string& outName) const override;
    bool SetUserButtonCommand(const std::string& buttonID, const std::string& commandData,
                              const std::string& commandID) override;
    bool GetUserButtonCommand(const std::string& buttonID, std::string& outCommandData,
                              std::string& outCommandID) const override;

private:
    // Starts listening on the settings' address and port when connected and not suspended.
    void Listen();
    void ApplySettings(const std::string& settings);

    OscHostBridge bridge_;
    OscDevice device_;
    bool suspended_ = false;
};

} // namespace zorosc

/*
 * Declares the plug-in class through which the host reaches a Mackie Control device. The base
 * class supplies the host side and calls the overrides; the one data member, device_, holds
 * everything that lasts between calls. Public overrides take settings, host reports and user
 * buttons, while the private pair starts and stops the device. Because the class keeps no copy of
 * settings or channel state, each getter asks the device or a fixed table.
 */
#pragma once

#include "MackieDevice.h"

#include <mirvasdk/kit/SurfacePluginBase.h>
#include <zorrefapp/RefAppProfile.h>

namespace zormackie {

// The Mackie Control surface as a plug-in: one main unit and up to three extenders on MIDI
// ports or loopback UDP, connected while the plug-in is connected and not suspended. Its
// assignable keys are the plug-in's user buttons; their commands live in the settings text.
class MackieSurfacePlugin : public mirvasdk::kit::SurfacePluginBase {
public:
    static constexpr const char* kPluginID = "zor.mackie.surface";

    MackieSurfacePlugin();
    // Has to stop the device itself: once this destructor has run, a virtual call from the base no
    // longer reaches StopSurface here.
    ~MackieSurfacePlugin() override;

    std::string GetPluginID() const override;
    std::string GetPluginDisplayString() const override;
    std::string GetSettings() const override;
    void SetSettings(const std::string& settings) override;
    bool HasSettingsDialog() const override { return true; }
    bool RunSettingsDialog(MIRVASDK_PlatformWindow* parent) override;
    mirvasdk::kit::TickResult OnControlSurfaceUpdateTick() override;

    MIRVASDK_Result OnTransportState(mirvasdk::kit::TransportLamp lamp, bool state) override;
    MIRVASDK_Result SetTimeDisplay(MIRVASDK_U32 kind, const std::string& text) override;

    MIRVASDK_Result GetMaxChannelStripCount(MIRVASDK_U32& outCount) override;
    MIRVASDK_Result ChannelConfigChanged(MIRVASDK_U32 channelID, MIRVASDK_U32 what) override;
    MIRVASDK_Result SelectionChanged() override;
    MIRVASDK_Result SetChannelState(MIRVASDK_U32 channelID, MIRVASDK_U32 state, bool value) override;
    MIRVASDK_Result SetChannelOffset(MIRVASDK_U32 offset) override;
    MIRVASDK_Result SetChannelCount(MIRVASDK_U32 count) override;
    MIRVASDK_Result SetRudeSoloState(bool state) override;
    MIRVASDK_Result SetComponentBypass(MIRVASDK_U32 channelID, MIRVASDK_U32 component, bool bypass) override;
    MIRVASDK_Result SetComponentParameter(MIRVASDK_U32 channelID, MIRVASDK_U32 component, MIRVASDK_U32 parameter,
                                          MIRVASDK_F32 value) override;

    MIRVASDK_U32 GetUserButtonCount() const override;
    bool GetUserButtonID(MIRVASDK_U32 index, std::string& outID) const override;
    bool GetUserButtonDisplayName(const std::string& buttonID, std::string& outName) const override;
    bool SetUserButtonCommand(const std::string& buttonID, const std::string& commandData,
                              const std::string& commandID) override;
    bool GetUserButtonCommand(const std::string& buttonID, std::string& outCommandData,
                              std::string& outCommandID) const override;

private:
    // Private because the base makes these calls through its virtual functions; code in this class
    // that needs a new start goes through RestartSurface, not through these two.
    void StartSurface() override;
    void StopSurface() override;

    // Built from the base's Calls(), so it must not outlive the base; as a member it is destroyed
    // first.
    MackieDevice device_;
};

} // namespace zormackie

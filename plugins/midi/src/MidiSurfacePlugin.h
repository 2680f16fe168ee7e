#pragma once

#include "MidiDevice.h"

#include <mirvasdk/kit/SurfacePluginBase.h>
#include <zorrefapp/RefAppProfile.h>

namespace zormidisurface {

// Any MIDI controller as a surface: a map binds its controls to the host, learned in the
// settings dialog or by script (settings text), or loaded from a map file. Connected while
// the plug-in is connected and not suspended.
class MidiSurfacePlugin : public mirvasdk::kit::SurfacePluginBase {
public:
    static constexpr const char* kPluginID = "zor.midi.surface";

    MidiSurfacePlugin();
    ~MidiSurfacePlugin() override;

    std::string GetPluginID() const override { return kPluginID; }
    std::string GetPluginDisplayString() const override { return "MIDI Controller (generic)"; }
    std::string GetSettings() const override { return device_.Core().GetSettingsText(); }
    void SetSettings(const std::string& settings) override;
    bool HasSettingsDialog() const override { return true; }
    bool RunSettingsDialog(MIRVASDK_PlatformWindow* parent) override;
    mirvasdk::kit::TickResult OnControlSurfaceUpdateTick() override { return device_.Tick(); }

    MIRVASDK_Result OnTransportState(mirvasdk::kit::TransportLamp lamp, bool state) override;

    MIRVASDK_Result GetMaxChannelStripCount(MIRVASDK_U32& outCount) override;
    MIRVASDK_Result ChannelConfigChanged(MIRVASDK_U32, MIRVASDK_U32 what) override
    {
        if (what != ZORREFAPP_CHANNEL_CHANGED_FADER)
            device_.Core().ChannelsChanged(); // its components may differ now
        return MIRVASDK_Success;
    }
    MIRVASDK_Result SetChannelCount(MIRVASDK_U32) override
    {
        device_.Core().ChannelsChanged();
        return MIRVASDK_Success;
    }

    // User buttons "user1".."user16": what the application's button assignment binds to them
    // runs when a control bound to button.N is pressed.
    MIRVASDK_U32 GetUserButtonCount() const override { return MidiTarget::kUserButtons; }
    bool GetUserButtonID(MIRVASDK_U32 index, std::string& outID) const override;
    bool GetUserButtonDisplayName(const std::string& buttonID, std::string& outName) const override;
    bool SetUserButtonCommand(const std::string& buttonID, const std::string& commandData,
                              const std::string& commandID) override;
    bool GetUserButtonCommand(const std::string& buttonID, std::string& outCommandData,
                              std::string& outCommandID) const override;

private:
    void StartSurface() override;
    void StopSurface() override;

    MidiDevice device_;
};

} // namespace zormidisurface

#pragma once

// Authoring kit: the skeleton of a surface plug-in whose protocol core calls the host through
// SurfaceHost. It points the one HostCalls at the host while connected and runs the surface
// (its device, server or listener) while connected and not suspended; a surface says how it
// starts and stops. Host reports that a surface does not act on are acknowledged, and the
// user-button entries answer from the buttons it offers (none until it offers some); a
// surface overrides what it needs. Header-only.

#include <mirvasdk/kit/HostCalls.h>
#include <mirvasdk/kit/PluginBase.h>
#include <mirvasdk/kit/UserButtons.h>

namespace mirvasdk::kit {

class SurfacePluginBase : public ControlSurfacePluginBase {
public:
    void Suspend() override
    {
        suspended_ = true;
        StopSurface();
    }
    void Resume() override
    {
        suspended_ = false;
        RestartSurface();
    }
    void OnConnect() override
    {
        HostServices& services = Host();
        StopSurface();
        hostCalls_.SetRefs({&services, HostTransport(), HostMixer(), HostCommand(), HostMarker()});
        RestartSurface();
    }
    void OnDisconnect() override
    {
        // The host reference is invalid once this returns: every thread of the surface must be gone.
        StopSurface();
        hostCalls_.SetRefs({});
    }

    // ---- reports, acknowledged
    MIRVASDK_Result SetTimeDisplay(MIRVASDK_U32, const std::string&) override { return MIRVASDK_Success; }
    MIRVASDK_Result ChannelConfigChanged(MIRVASDK_U32, MIRVASDK_U32) override { return MIRVASDK_Success; }
    MIRVASDK_Result SelectionChanged() override { return MIRVASDK_Success; }
    MIRVASDK_Result SetChannelState(MIRVASDK_U32, MIRVASDK_U32, bool) override { return MIRVASDK_Success; }
    MIRVASDK_Result SetAutomationMode(MIRVASDK_U32, MIRVASDK_U32) override { return MIRVASDK_Success; }
    MIRVASDK_Result SetChannelOffset(MIRVASDK_U32) override { return MIRVASDK_Success; }
    MIRVASDK_Result SetChannelCount(MIRVASDK_U32) override { return MIRVASDK_Success; }
    MIRVASDK_Result SetRudeSoloState(bool) override { return MIRVASDK_Success; }
    MIRVASDK_Result SetComponentBypass(MIRVASDK_U32, MIRVASDK_U32, bool) override { return MIRVASDK_Success; }
    MIRVASDK_Result SetComponentParameter(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_F32) override
    {
        return MIRVASDK_Success;
    }
    MIRVASDK_Result MarkerChanged(MIRVASDK_U32) override { return MIRVASDK_Success; }
    MIRVASDK_Result RebuildMarkers() override { return MIRVASDK_Success; }

    // ---- user buttons, the ones offered
    MIRVASDK_U32 GetUserButtonCount() const override
    {
        return buttons_ ? static_cast<MIRVASDK_U32>(buttons_->Count()) : 0;
    }
    bool GetUserButtonID(MIRVASDK_U32 index, std::string& outID) const override
    {
        return buttons_ && buttons_->GetID(index, outID);
    }
    bool GetUserButtonDisplayName(const std::string& buttonID, std::string& outName) const override
    {
        return buttons_ && buttons_->GetDisplayName(buttonID, outName);
    }
    bool SetUserButtonCommand(const std::string& buttonID, const std::string& commandData,
                              const std::string& commandID) override
    {
        return buttons_ && buttons_->SetCommand(buttonID, commandData, commandID);
    }
    bool GetUserButtonCommand(const std::string& buttonID, std::string& outCommandData,
                              std::string& outCommandID) const override
    {
        return buttons_ && buttons_->GetCommand(buttonID, outCommandData, outCommandID);
    }

protected:
    explicit SurfacePluginBase(const HostCalls::Conventions& conventions) : hostCalls_(conventions) {}

    // What the core calls; its references change only while the surface is stopped.
    SurfaceHost& Calls() { return hostCalls_; }
    // The buttons the user-button entries answer from; they outlive the plug-in's use of them.
    void OfferButtons(UserButtons& buttons) { buttons_ = &buttons; }

    // Stops the surface, and starts it again when connected and not suspended (after a
    // settings change that needs it).
    void RestartSurface()
    {
        StopSurface();
        if (IsConnected() && !suspended_)
            StartSurface();
    }
    // Host's main thread. Start: the host calls are connected. Stop: when it returns, no
    // thread of the surface calls the host any more; stopping a stopped surface does nothing.
    virtual void StartSurface() = 0;
    virtual void StopSurface() = 0;

private:
    HostCalls hostCalls_;
    UserButtons* buttons_ = nullptr;
    bool suspended_ = false;
};

} // namespace mirvasdk::kit

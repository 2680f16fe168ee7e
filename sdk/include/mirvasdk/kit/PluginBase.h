#pragma once

// Authoring kit: the class a plug-in derives from. One object is one plug-in instance and
// its one connected surface; override what the device supports. Every method runs inside a
// suite call; an exception it throws is turned into a result code at the boundary
// (std::bad_alloc: MIRVASDK_OutOfMemory, anything else: MIRVASDK_BadParameter).

#include <mirvasdk/kit/HostServices.h>
#include <mirvasdk/kit/TransportLamp.h>

#include <string>

namespace mirvasdk::kit {

struct PluginModule;

// What a tick tells the host: kIdle (MIRVASDK_Idle) promises that the ticks have nothing to do
// until the plug-in calls the host or the host calls the plug-in; the host may then skip them.
enum class TickResult { kWorked, kIdle };

class ControlSurfacePluginBase {
public:
    virtual ~ControlSurfacePluginBase() = default;

    // ---- "MIRVASDK ControlSurfacePlugin Suite" ----
    virtual std::string GetPluginID() const = 0;
    virtual std::string GetPluginDisplayString() const = 0;
    // The private settings text the host stores for this plug-in between runs.
    virtual std::string GetSettings() const { return std::string(); }
    virtual void SetSettings(const std::string& settings) { (void)settings; }
    virtual bool HasSettingsDialog() const { return false; }
    // Runs the settings dialog; true when the settings changed.
    virtual bool RunSettingsDialog(MIRVASDK_PlatformWindow* parent)
    {
        (void)parent;
        return false;
    }
    virtual void Suspend() {}
    virtual void Resume() {}
    // Called after the host object is stored (HostRef() and the channel references work).
    virtual void OnConnect() {}
    // Called before they are forgotten.
    virtual void OnDisconnect() {}

    // ---- "MIRVASDK ControlSurface Suite" ----
    // Override either form of a tick: the void one, or the one that can say idle.
    virtual void OnUpdateTimer() {}
    virtual void OnControlSurfaceUpdateTimer() {}
    virtual TickResult OnUpdateTick()
    {
        OnUpdateTimer();
        return TickResult::kWorked;
    }
    virtual TickResult OnControlSurfaceUpdateTick()
    {
        OnControlSurfaceUpdateTimer();
        return TickResult::kWorked;
    }

    // ---- "MIRVASDK ControlSurface Transport Suite" ----
    // Each setter tells OnTransportState which lamp it is; a plug-in overrides either.
    virtual MIRVASDK_Result SetStopState(bool state) { return OnTransportState(TransportLamp::Stop, state); }
    virtual MIRVASDK_Result SetPlayState(bool state) { return OnTransportState(TransportLamp::Play, state); }
    virtual MIRVASDK_Result SetRecordState(bool state) { return OnTransportState(TransportLamp::Record, state); }
    virtual MIRVASDK_Result SetRewindState(bool state) { return OnTransportState(TransportLamp::Rewind, state); }
    virtual MIRVASDK_Result SetForwardState(bool state) { return OnTransportState(TransportLamp::Forward, state); }
    virtual MIRVASDK_Result SetCycleState(bool state) { return OnTransportState(TransportLamp::Cycle, state); }
    virtual MIRVASDK_Result SetPauseState(bool state) { return OnTransportState(TransportLamp::Pause, state); }
    virtual MIRVASDK_Result OnTransportState(TransportLamp which, bool state)
    {
        (void)which;
        (void)state;
        return MIRVASDK_Unimplemented;
    }
    virtual MIRVASDK_Result SetTimeDisplay(MIRVASDK_U32 kind, const std::string& text)
    {
        (void)kind;
        (void)text;
        return MIRVASDK_Unimplemented;
    }

    // ---- "MIRVASDK ControlSurface Mixer Suite" ----
    virtual MIRVASDK_Result GetMaxChannelStripCount(MIRVASDK_U32& outCount)
    {
        (void)outCount;
        return MIRVASDK_Unimplemented;
    }
    virtual MIRVASDK_Result ChannelConfigChanged(MIRVASDK_U32, MIRVASDK_U32) { return MIRVASDK_Unimplemented; }
    virtual MIRVASDK_Result SelectionChanged() { return MIRVASDK_Unimplemented; }
    virtual MIRVASDK_Result SetChannelState(MIRVASDK_U32, MIRVASDK_U32, bool) { return MIRVASDK_Unimplemented; }
    virtual MIRVASDK_Result SetAutomationMode(MIRVASDK_U32, MIRVASDK_U32) { return MIRVASDK_Unimplemented; }
    virtual MIRVASDK_Result SetChannelOffset(MIRVASDK_U32) { return MIRVASDK_Unimplemented; }
    virtual MIRVASDK_Result SetChannelCount(MIRVASDK_U32) { return MIRVASDK_Unimplemented; }
    virtual MIRVASDK_Result SetRudeSoloState(bool) { return MIRVASDK_Unimplemented; }
    virtual MIRVASDK_Result SetComponentBypass(MIRVASDK_U32, MIRVASDK_U32, bool) { return MIRVASDK_Unimplemented; }
    virtual MIRVASDK_Result SetComponentParameter(MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_U32, MIRVASDK_F32)
    {
        return MIRVASDK_Unimplemented;
    }

    // ---- "MIRVASDK ControlSurface Marker Suite" ----
    virtual MIRVASDK_Result MarkerChanged(MIRVASDK_U32) { return MIRVASDK_Unimplemented; }
    virtual MIRVASDK_Result RebuildMarkers() { return MIRVASDK_Unimplemented; }

    // ---- "MIRVASDK ControlSurface Command Suite": user buttons ----
    virtual MIRVASDK_U32 GetUserButtonCount() const { return 0; }
    // False when there is no button at that index.
    virtual bool GetUserButtonID(MIRVASDK_U32 index, std::string& outID) const
    {
        (void)index;
        (void)outID;
        return false;
    }
    virtual bool GetUserButtonDisplayName(const std::string& buttonID, std::string& outName) const
    {
        (void)buttonID;
        (void)outName;
        return false;
    }
    virtual bool SetUserButtonCommand(const std::string& buttonID, const std::string& commandData,
                                      const std::string& commandID)
    {
        (void)buttonID;
        (void)commandData;
        (void)commandID;
        return false;
    }
    virtual bool GetUserButtonCommand(const std::string& buttonID, std::string& outCommandData,
                                      std::string& outCommandID) const
    {
        (void)buttonID;
        (void)outCommandData;
        (void)outCommandID;
        return false;
    }

    // ---- "MIRVASDK ControlSurface Status Suite" (optional; the kit always publishes it) ----
    // A short line the host may show beside the device's name; empty: nothing to say. Host's
    // main thread, a few times a second at most: answer from what the plug-in knows already,
    // and guard what its own threads change.
    virtual std::string GetStatusText() const { return std::string(); }

    // ---- the host, while connected ----
    MIRVASDK_ControlSurfaceHost* HostRef() const { return host_; }
    bool IsConnected() const { return host_ != nullptr; }
    // The host's channel references (null when not connected or not offered).
    MIRVASDK_ControlSurfaceHostTransport* HostTransport() const
    {
        return HostChannel<MIRVASDK_ControlSurfaceHostTransport>(&MIRVASDK_ControlSurfaceHostSuite1::GetTransportRef);
    }
    MIRVASDK_ControlSurfaceHostMixer* HostMixer() const
    {
        return HostChannel<MIRVASDK_ControlSurfaceHostMixer>(&MIRVASDK_ControlSurfaceHostSuite1::GetMixerRef);
    }
    MIRVASDK_ControlSurfaceHostCommand* HostCommand() const
    {
        return HostChannel<MIRVASDK_ControlSurfaceHostCommand>(&MIRVASDK_ControlSurfaceHostSuite1::GetCommandRef);
    }
    MIRVASDK_ControlSurfaceHostMarker* HostMarker() const
    {
        return HostChannel<MIRVASDK_ControlSurfaceHostMarker>(&MIRVASDK_ControlSurfaceHostSuite1::GetMarkerRef);
    }
    // The host's suites (members null until the host published them).
    HostServices& Host() const
    {
        Services().AcquireHostSuites();
        return Services();
    }

private:
    template <typename Ref>
    Ref* HostChannel(MIRVASDK_Result (*MIRVASDK_ControlSurfaceHostSuite1::*entry)(MIRVASDK_ControlSurfaceHost*,
                                                                                   Ref**)) const
    {
        const MIRVASDK_ControlSurfaceHostSuite1* suite = Host().host;
        Ref* ref = nullptr;
        if (!host_ || !suite || !(suite->*entry) || (suite->*entry)(host_, &ref) != MIRVASDK_Success)
            return nullptr;
        return ref;
    }

    friend struct PluginModule;
    MIRVASDK_ControlSurfaceHost* host_ = nullptr;
};

} // namespace mirvasdk::kit

#pragma once

#include "OscHostInterface.h"

#include <mirvasdk/kit/HostServices.h>

#include <atomic>

namespace zorosc {

// The protocol core's view of the host, over the host suites. The channel references are
// taken once when the surface connects (on the host's main thread) and only read by the
// device thread afterwards.
class OscHostBridge : public OscHostInterface {
public:
    struct Refs {
        const mirvasdk::kit::HostServices* services = nullptr;
        MIRVASDK_ControlSurfaceHostTransport* transport = nullptr;
        MIRVASDK_ControlSurfaceHostMixer* mixer = nullptr;
        MIRVASDK_ControlSurfaceHostCommand* command = nullptr;
        MIRVASDK_ControlSurfaceHostMarker* marker = nullptr;
    };

    // Call only while the device thread is stopped.
    void SetRefs(const Refs& refs) { refs_ = refs; }

    void Transport(OscTransportAction action) override;
    void Jog(float delta) override;
    bool GetPositionSeconds(double& seconds) override;
    bool GetMarkerCount(std::uint32_t& count) override;
    bool GetMarkerName(std::uint32_t index, std::string& name) override;
    void GotoMarker(std::uint32_t index) override;
    bool GetChannelCount(std::uint32_t& count) override;
    bool GetChannelIDForIndex(std::uint32_t index, std::uint32_t& channelID) override;
    bool GetMasterChannelID(std::uint32_t& channelID) override;
    void SetFader(std::uint32_t channelID, float value) override;
    bool GetFader(std::uint32_t channelID, float& value) override;
    void SetChannelState(std::uint32_t channelID, OscChannelState state, bool value) override;
    bool GetChannelState(std::uint32_t channelID, OscChannelState state, bool& value) override;
    void SelectChannel(std::uint32_t channelID) override;
    bool GetSelectedChannel(std::uint32_t& channelID) override;
    bool GetChannelName(std::uint32_t channelID, std::string& name) override;
    bool GetMeter(std::uint32_t channelID, float& value) override;
    void ExecuteCommand(const std::string& commandData, const std::string& commandID) override;

private:
    const MIRVASDK_ControlSurfaceHostMixerSuite1* Mixer() const;

    Refs refs_;
};

} // namespace zorosc

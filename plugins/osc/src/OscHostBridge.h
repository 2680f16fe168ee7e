#pragma once

#include "OscHostInterface.h"

#include <mirvasdk/kit/HostCalls.h>

namespace zorosc {

// The protocol core's view of the host, over the host suites. The channel references are
// taken once when the surface connects (on the host's main thread) and only read by the
// device thread afterwards.
class OscHostBridge : public OscHostInterface {
public:
    using Refs = mirvasdk::kit::HostCalls::Refs;

    // Call only while the device thread is stopped.
    void SetRefs(const Refs& refs) { host_.SetRefs(refs); }

    void Transport(OscTransportAction action) override;
    void Jog(float delta) override;
    bool GetTransportState(bool& play, bool& stop, bool& record) override;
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
    bool HasComponent(std::uint32_t channelID, std::uint32_t component, bool& has) override;
    bool GetComponentName(std::uint32_t channelID, std::uint32_t component, std::string& name) override;
    bool GetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                           float& value) override;
    void SetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                           float value) override;
    void ExecuteCommand(const std::string& commandData, const std::string& commandID) override;
    void MoveSelection(int direction) override;
    bool GetProjectText(std::uint32_t kind, std::string& text) override;

private:
    mirvasdk::kit::HostCalls host_;
};

} // namespace zorosc

#pragma once

#include "MackieHostInterface.h"

#include <mirvasdk/kit/HostCalls.h>

namespace zormackie {

// The protocol core's view of the host, over the host suites. The channel references are
// taken when the surface connects (on the host's main thread, with the device stopped) and
// only read by the other threads afterwards.
class MackieHostBridge : public MackieHostInterface {
public:
    using Refs = mirvasdk::kit::HostCalls::Refs;

    void SetRefs(const Refs& refs) { host_.SetRefs(refs); }

    void Transport(MackieTransportAction action) override;
    void Jog(float frames) override;
    void Navigate(std::uint32_t kind, int direction) override;
    bool GetTimeDisplay(std::uint32_t kind, std::string& text) override;
    bool GetChannelCount(std::uint32_t& count) override;
    bool GetChannelIDForIndex(std::uint32_t index, std::uint32_t& channelID) override;
    bool GetMasterChannelID(std::uint32_t& channelID) override;
    void SetFader(std::uint32_t channelID, float value) override;
    bool GetFader(std::uint32_t channelID, float& value) override;
    void SetChannelState(std::uint32_t channelID, MackieChannelState state, bool value) override;
    bool GetChannelState(std::uint32_t channelID, MackieChannelState state, bool& value) override;
    void AddChannelOffset(int delta) override;
    void SelectChannel(std::uint32_t channelID) override;
    bool GetSelectedChannel(std::uint32_t& channelID) override;
    bool GetChannelName(std::uint32_t channelID, std::string& name) override;
    bool GetPanType(std::uint32_t channelID, std::uint32_t& panType) override;
    bool GetMeter(std::uint32_t channelID, float& value) override;
    bool GetParameterCount(std::uint32_t channelID, std::uint32_t component, std::uint32_t& count) override;
    bool GetParameterName(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                          std::string& name) override;
    bool GetParameterDisplay(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                             std::string& text) override;
    bool GetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                           float& value) override;
    void SetParameterValue(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                           float value) override;
    void SpinParameter(std::uint32_t channelID, std::uint32_t component, std::uint32_t parameter,
                       float delta) override;
    bool HasComponent(std::uint32_t channelID, std::uint32_t component, bool& has) override;
    bool GetComponentName(std::uint32_t channelID, std::uint32_t component, std::string& name) override;
    bool GetChannelFlags(std::uint32_t channelID, std::uint32_t& flags) override;
    bool GetComponentBypass(std::uint32_t channelID, std::uint32_t component, bool& bypass) override;
    void SetComponentBypass(std::uint32_t channelID, std::uint32_t component, bool bypass) override;
    void ExecuteCommand(const std::string& commandData, const std::string& commandID) override;

private:
    mirvasdk::kit::HostCalls host_;
};

} // namespace zormackie

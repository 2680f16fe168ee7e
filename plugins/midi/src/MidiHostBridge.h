#pragma once

#include "MidiHostInterface.h"

#include <mirvasdk/kit/HostCalls.h>

namespace zormidisurface {

// The core's view of the host, over the host suites. References are set on connect (device
// stopped) and only read by the other threads afterwards.
class MidiHostBridge : public MidiHostInterface {
public:
    using Refs = mirvasdk::kit::HostCalls::Refs;
    void SetRefs(const Refs& refs) { host_.SetRefs(refs); }

    void Transport(MidiTransportKey key) override;
    void Jog(float frames) override { host_.Jog(frames); }
    void Navigate(std::uint32_t kind, int direction) override { host_.Navigate(kind, direction); }
    bool GetChannelCount(std::uint32_t& count) override { return host_.GetChannelCount(count); }
    bool GetChannelIDForIndex(std::uint32_t index, std::uint32_t& id) override
    {
        return host_.GetChannelIDForIndex(index, id);
    }
    void SetFader(std::uint32_t id, float value) override { host_.SetFader(id, value); }
    bool GetFader(std::uint32_t id, float& value) override { return host_.GetFader(id, value); }
    void SetChannelState(std::uint32_t id, std::uint32_t state, bool value) override
    {
        host_.SetChannelState(id, state, value);
    }
    bool GetChannelState(std::uint32_t id, std::uint32_t state, bool& value) override
    {
        return host_.GetChannelState(id, state, value);
    }
    void SelectChannel(std::uint32_t id) override { host_.SelectChannel(id); }
    bool GetSelectedChannel(std::uint32_t& id) override { return host_.GetSelectedChannel(id); }
    bool GetParameterValue(std::uint32_t id, std::uint32_t parameter, float& value) override
    {
        return host_.GetParameterValue(id, ZORREFAPP_COMPONENT_EQ, parameter, value);
    }
    void SetParameterValue(std::uint32_t id, std::uint32_t parameter, float value) override
    {
        host_.SetParameterValue(id, ZORREFAPP_COMPONENT_EQ, parameter, value);
    }
    bool HasComponent(std::uint32_t id, std::uint32_t component, bool& has) override;
    bool GetComponentName(std::uint32_t id, std::uint32_t component, std::string& name) override;
    bool GetComponentParameter(std::uint32_t id, std::uint32_t component, std::uint32_t parameter,
                               float& value) override
    {
        return host_.GetParameterValue(id, component, parameter, value);
    }
    void SetComponentParameter(std::uint32_t id, std::uint32_t component, std::uint32_t parameter, float value) override
    {
        host_.SetParameterValue(id, component, parameter, value);
    }
    void ExecuteCommand(const std::string& commandData, const std::string& commandID) override
    {
        host_.ExecuteCommand(commandData, commandID);
    }

private:
    mirvasdk::kit::HostCalls host_;
};

} // namespace zormidisurface

#pragma once

#include "WebHostInterface.h"

#include <mirvasdk/kit/HostCalls.h>

namespace zorweb {

// The protocol core's view of the host, over the host suites. The references are set while
// no other thread of the surface runs (on connect and disconnect) and only read afterwards.
class WebHostBridge : public WebHostInterface {
public:
    using Refs = mirvasdk::kit::HostCalls::Refs;

    void SetRefs(const Refs& refs) { host_.SetRefs(refs); }

    void Transport(WebTransportAction action) override;
    bool GetMarkerCount(std::uint32_t& count) override;
    bool GetMarkerName(std::uint32_t index, std::string& name) override;
    void GotoMarker(std::uint32_t index) override;
    bool GetChannelCount(std::uint32_t& count) override;
    bool GetChannelIDForIndex(std::uint32_t index, std::uint32_t& channelID) override;
    bool GetMasterChannelID(std::uint32_t& channelID) override;
    void SetFader(std::uint32_t channelID, float value) override;
    bool GetFader(std::uint32_t channelID, float& value) override;
    void SetChannelState(std::uint32_t channelID, WebChannelState state, bool value) override;
    bool GetChannelState(std::uint32_t channelID, WebChannelState state, bool& value) override;
    void SelectChannel(std::uint32_t channelID) override;
    bool GetSelectedChannel(std::uint32_t& channelID) override;
    bool GetChannelName(std::uint32_t channelID, std::string& name) override;
    bool GetMeter(std::uint32_t channelID, float& value) override;
    void ExecuteCommand(const std::string& commandData, const std::string& commandID) override;

private:
    mirvasdk::kit::HostCalls host_;
};

} // namespace zorweb

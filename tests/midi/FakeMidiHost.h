#pragma once

// An in-memory host for the MIDI surface's core, and a sink that keeps the feedback bytes.

#include "MidiFeedbackSink.h"

#include <mirvasdk/kit/SurfaceHost.h>
#include <zorrefapp/RefAppProfile.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zormiditest {

using Bytes = std::vector<std::uint8_t>;

class FakeMidiHost : public mirvasdk::kit::SurfaceHost {
public:
    struct Channel {
        float fader = 0.75f;
        bool states[3] = {};
        float eq[3] = {0.5f, 0.5f, 0.5f};
        float pan = 0.5f;
        float sendLevel[2] = {};
        float sendOn[2] = {};
        bool hasSends = true;
    };
    // Not zorrefapp's numbers, nor in name order: the surface must find them by name. A
    // component with another name sits among them.
    static constexpr std::uint32_t kPanComponent = 6;
    static constexpr std::uint32_t kSendComponents[2] = {9, 4};
    static constexpr std::uint32_t kOtherComponent = 2;

    explicit FakeMidiHost(std::size_t count = 16) : channels(count) {}

    void Transport(mirvasdk::kit::TransportAction key) override
    {
        std::lock_guard lock(mutex);
        keys.push_back(key);
    }
    void Jog(float frames) override
    {
        std::lock_guard lock(mutex);
        jog += frames;
    }
    void Navigate(std::uint32_t kind, int direction) override
    {
        std::lock_guard lock(mutex);
        navigations.push_back({kind, direction});
    }
    bool GetChannelCount(std::uint32_t& count) override
    {
        std::lock_guard lock(mutex);
        count = static_cast<std::uint32_t>(channels.size());
        return true;
    }
    bool GetChannelIDForIndex(std::uint32_t index, std::uint32_t& id) override
    {
        std::lock_guard lock(mutex);
        if (index >= channels.size())
            return false;
        id = 101 + index;
        return true;
    }
    void SetFader(std::uint32_t id, float value) override
    {
        std::lock_guard lock(mutex);
        if (Channel* c = Find(id)) {
            c->fader = value;
            ++faderCalls;
        }
    }
    bool GetFader(std::uint32_t id, float& value) override
    {
        std::lock_guard lock(mutex);
        const Channel* c = Find(id);
        if (c)
            value = c->fader;
        return c != nullptr;
    }
    void SetChannelState(std::uint32_t id, std::uint32_t state, bool value) override
    {
        std::lock_guard lock(mutex);
        if (Channel* c = Find(id); c && state < 3)
            c->states[state] = value;
    }
    bool GetChannelState(std::uint32_t id, std::uint32_t state, bool& value) override
    {
        std::lock_guard lock(mutex);
        const Channel* c = Find(id);
        if (!c || state >= 3)
            return false;
        value = c->states[state];
        return true;
    }
    void SelectChannel(std::uint32_t id) override
    {
        std::lock_guard lock(mutex);
        selected = id;
    }
    bool GetSelectedChannel(std::uint32_t& id) override
    {
        std::lock_guard lock(mutex);
        id = selected;
        return true;
    }
    bool GetParameterValue(std::uint32_t id, std::uint32_t parameter, float& value) override
    {
        std::lock_guard lock(mutex);
        const Channel* c = Find(id);
        if (!c || parameter >= 3)
            return false;
        value = c->eq[parameter];
        return true;
    }
    void SetParameterValue(std::uint32_t id, std::uint32_t parameter, float value) override
    {
        std::lock_guard lock(mutex);
        if (Channel* c = Find(id); c && parameter < 3)
            c->eq[parameter] = value;
    }
    bool HasComponent(std::uint32_t id, std::uint32_t component, bool& has) override
    {
        std::lock_guard lock(mutex);
        const Channel* c = Find(id);
        if (!c)
            return false;
        ++componentQueries;
        has = component == kPanComponent || component == kOtherComponent ||
              (c->hasSends && (component == kSendComponents[0] || component == kSendComponents[1]));
        return true;
    }
    bool GetComponentName(std::uint32_t id, std::uint32_t component, std::string& name) override
    {
        std::lock_guard lock(mutex);
        if (!Find(id))
            return false;
        if (component == kPanComponent)
            name = id % 2 ? "Pan" : "Balance";
        else if (component == kOtherComponent)
            name = "Sender";
        else if (component == kSendComponents[0])
            name = "Send 1";
        else if (component == kSendComponents[1])
            name = "Send 2";
        else
            return false;
        return true;
    }
    bool GetParameterValue(std::uint32_t id, std::uint32_t component, std::uint32_t parameter,
                               float& value) override
    {
        std::lock_guard lock(mutex);
        float* slot = Slot(id, component, parameter);
        if (slot)
            value = *slot;
        return slot != nullptr;
    }
    void SetParameterValue(std::uint32_t id, std::uint32_t component, std::uint32_t parameter, float value) override
    {
        std::lock_guard lock(mutex);
        if (float* slot = Slot(id, component, parameter)) {
            *slot = value;
            ++componentWrites;
        }
    }
    void ExecuteCommand(const std::string& commandData, const std::string& commandID) override
    {
        std::lock_guard lock(mutex);
        commands.push_back(commandData.empty() ? commandID : commandData + "|" + commandID);
    }

    // Index 0-based, as the strips count from the first channel.
    float Fader(std::size_t index)
    {
        std::lock_guard lock(mutex);
        return channels[index].fader;
    }
    void SetHostFader(std::size_t index, float value)
    {
        std::lock_guard lock(mutex);
        channels[index].fader = value;
    }

    std::mutex mutex;
    std::vector<Channel> channels;
    std::vector<mirvasdk::kit::TransportAction> keys;
    std::vector<std::pair<std::uint32_t, int>> navigations;
    std::vector<std::string> commands;
    std::uint32_t selected = 101;
    float jog = 0.0f;
    int faderCalls = 0;
    int componentQueries = 0;
    int componentWrites = 0;

private:
    float* Slot(std::uint32_t id, std::uint32_t component, std::uint32_t parameter)
    {
        Channel* c = Find(id);
        if (!c)
            return nullptr;
        if (component == kPanComponent)
            return parameter == ZORREFAPP_PAN_PARAMETER_POSITION ? &c->pan : nullptr;
        for (int send = 0; send < 2; ++send)
            if (c->hasSends && component == kSendComponents[send])
                return parameter == ZORREFAPP_SEND_PARAMETER_LEVEL ? &c->sendLevel[send]
                       : parameter == ZORREFAPP_SEND_PARAMETER_ON  ? &c->sendOn[send]
                                                                   : nullptr;
        return nullptr;
    }
    Channel* Find(std::uint32_t id) { return id >= 101 && id - 101 < channels.size() ? &channels[id - 101] : nullptr; }
};

class RecordingSink : public zormidisurface::MidiFeedbackSink {
public:
    void Send(const std::uint8_t* data, std::size_t size) override
    {
        std::lock_guard lock(mutex_);
        bytes_.insert(bytes_.end(), data, data + size);
    }
    Bytes Take()
    {
        std::lock_guard lock(mutex_);
        Bytes out;
        out.swap(bytes_);
        return out;
    }

private:
    std::mutex mutex_;
    Bytes bytes_;
};

} // namespace zormiditest

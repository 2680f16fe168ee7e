#pragma once

// An application for the core's tests: channels with faders, states and names, one
// component with three parameters, and a record of what the surface asked for. Transport
// actions report back to the core at once, as a host's notifications would.

#include "MackieHostTypes.h"
#include "MackieSurfaceCore.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zormackietest {

class FakeMackieHost : public mirvasdk::kit::SurfaceHost {
public:
    static constexpr std::uint32_t kFirstID = 1;
    static constexpr std::uint32_t kMasterID = 1000;

    struct Channel {
        std::uint32_t id = 0;
        std::string name;
        float fader = 0.75f;
        bool mute = false, solo = false, rec = false;
        float meter = 0.f;
        std::uint32_t pan = ZORREFAPP_PAN_MONO;
        float eq[3] = {0.5f, 0.5f, 0.5f};
        float extra[16] = {};
        float panPos = 0.5f;
        float send[2][2] = {}; // level, on
        bool bypass = false;
    };

    explicit FakeMackieHost(std::uint32_t channels = 32)
    {
        for (std::uint32_t i = 0; i < channels; ++i)
            this->channels.push_back({kFirstID + i, "Track " + std::to_string(i + 1)});
        master.id = kMasterID;
        master.name = "Master";
    }

    Channel* Find(std::uint32_t id)
    {
        if (id == kMasterID)
            return &master;
        for (Channel& c : channels)
            if (c.id == id)
                return &c;
        return nullptr;
    }

    void Transport(mirvasdk::kit::TransportAction action) override
    {
        actions.push_back(action);
        if (!core)
            return;
        using mirvasdk::kit::TransportAction;
        if (action == mirvasdk::kit::TransportAction::Play || action == mirvasdk::kit::TransportAction::Stop) {
            playing = action == mirvasdk::kit::TransportAction::Play;
            core->SetTransportLamp(zormackie::MackieLamp::Play, playing);
            core->SetTransportLamp(zormackie::MackieLamp::Stop, !playing);
        }
    }
    void Jog(float frames) override { jogged += frames; }
    void Navigate(std::uint32_t kind, int direction) override { navigations.emplace_back(kind, direction); }
    bool GetTimeDisplay(std::uint32_t kind, std::string& text) override
    {
        text = kind == ZORREFAPP_TIME_DISPLAY_SECONDS ? "12.345" : "00:00:01:00";
        return true;
    }
    bool GetChannelCount(std::uint32_t& count) override
    {
        count = static_cast<std::uint32_t>(channels.size());
        return true;
    }
    bool GetChannelIDForIndex(std::uint32_t index, std::uint32_t& id) override
    {
        if (index >= channels.size())
            return false;
        id = channels[index].id;
        return true;
    }
    bool GetMasterChannelID(std::uint32_t& id) override
    {
        id = kMasterID;
        return true;
    }
    void SetFader(std::uint32_t id, float value) override
    {
        ++faderSets;
        if (Channel* c = Find(id); c && std::isfinite(value))
            c->fader = std::clamp(value, 0.f, 1.f);
    }
    bool GetFader(std::uint32_t id, float& value) override
    {
        const Channel* c = Find(id);
        if (c)
            value = c->fader;
        return c != nullptr;
    }
    using SurfaceHost::GetChannelState;
    using SurfaceHost::SetChannelState;
    void SetChannelState(std::uint32_t id, std::uint32_t state, bool value) override
    {
        if (Channel* c = Find(id))
            Flag(*c, static_cast<zormackie::MackieChannelState>(state)) = value;
    }
    bool GetChannelState(std::uint32_t id, std::uint32_t state, bool& value) override
    {
        Channel* c = Find(id);
        if (c)
            value = Flag(*c, static_cast<zormackie::MackieChannelState>(state));
        return c != nullptr;
    }
    void AddChannelOffset(int delta) override { hostOffset += delta; }
    void SelectChannel(std::uint32_t id) override
    {
        if (Find(id))
            selected = id;
    }
    bool GetSelectedChannel(std::uint32_t& id) override
    {
        id = selected;
        return true;
    }
    bool GetChannelName(std::uint32_t id, std::string& name) override
    {
        const Channel* c = Find(id);
        if (c)
            name = c->name;
        return c != nullptr;
    }
    bool GetPanType(std::uint32_t id, std::uint32_t& pan) override
    {
        const Channel* c = Find(id);
        if (c)
            pan = c->pan;
        return c != nullptr;
    }
    bool GetMeter(std::uint32_t id, float& value) override
    {
        const Channel* c = Find(id);
        if (c)
            value = c->meter;
        return c != nullptr;
    }
    // Components: the EQ (eqParameters gains), pan, and two sends (level, on) but for the master.
    bool HasComponent(std::uint32_t id, std::uint32_t component, bool& has) override
    {
        if (!Find(id))
            return false;
        has = component <= ZORREFAPP_COMPONENT_PAN || (component <= ZORREFAPP_COMPONENT_SEND_2 && id != kMasterID);
        return true;
    }
    bool GetComponentName(std::uint32_t id, std::uint32_t component, std::string& name) override
    {
        bool has = false;
        if (!HasComponent(id, component, has) || !has)
            return false;
        static const char* const kNames[] = {"Channel EQ", "Pan", "Send 1", "Send 2"};
        name = kNames[component];
        return true;
    }
    bool GetChannelFlags(std::uint32_t id, std::uint32_t& flags) override
    {
        if (!Find(id))
            return false;
        flags = ZORREFAPP_CHANNEL_FLAG_AUDIO | (id == kMasterID ? ZORREFAPP_CHANNEL_FLAG_MASTER : 0);
        return true;
    }
    std::uint32_t Count(std::uint32_t component) const
    {
        return component == ZORREFAPP_COMPONENT_EQ ? eqParameters : component == ZORREFAPP_COMPONENT_PAN ? 1 : 2;
    }
    // The value behind a parameter, or null.
    float* Value(std::uint32_t id, std::uint32_t component, std::uint32_t parameter)
    {
        bool has = false;
        Channel* c = Find(id);
        if (!c || !HasComponent(id, component, has) || !has || parameter >= Count(component))
            return nullptr;
        if (component == ZORREFAPP_COMPONENT_EQ)
            return parameter < 3 ? &c->eq[parameter] : &c->extra[parameter - 3];
        if (component == ZORREFAPP_COMPONENT_PAN)
            return &c->panPos;
        return &c->send[component - ZORREFAPP_COMPONENT_SEND_1][parameter];
    }
    bool GetParameterCount(std::uint32_t id, std::uint32_t component, std::uint32_t& count) override
    {
        bool has = false;
        if (!HasComponent(id, component, has) || !has)
            return false;
        count = Count(component);
        return true;
    }
    bool GetParameterName(std::uint32_t, std::uint32_t component, std::uint32_t parameter, std::string& name) override
    {
        static const char* const kNames[] = {"Low", "Mid", "High"};
        if (parameter >= Count(component))
            return false;
        if (component == ZORREFAPP_COMPONENT_EQ)
            name = parameter < 3 ? kNames[parameter] : "P" + std::to_string(parameter + 1);
        else
            name = component == ZORREFAPP_COMPONENT_PAN ? "Pos" : parameter == 0 ? "Level" : "On";
        return true;
    }
    bool GetParameterDisplay(std::uint32_t id, std::uint32_t component, std::uint32_t parameter, std::string& text) override
    {
        const float* v = Value(id, component, parameter);
        if (!v)
            return false;
        text = std::to_string(static_cast<int>(std::lround(*v * 100))) + "%";
        return true;
    }
    bool GetParameterValue(std::uint32_t id, std::uint32_t component, std::uint32_t parameter, float& value) override
    {
        const float* v = Value(id, component, parameter);
        if (v)
            value = *v;
        return v != nullptr;
    }
    void SetParameterValue(std::uint32_t id, std::uint32_t component, std::uint32_t parameter, float value) override
    {
        if (float* v = Value(id, component, parameter))
            *v = std::clamp(value, 0.f, 1.f);
    }
    void SpinParameter(std::uint32_t id, std::uint32_t component, std::uint32_t parameter, float delta) override
    {
        if (float* v = Value(id, component, parameter))
            *v = std::clamp(*v + delta, 0.f, 1.f);
    }
    bool GetComponentBypass(std::uint32_t id, std::uint32_t, bool& bypass) override
    {
        Channel* c = Find(id);
        if (c)
            bypass = c->bypass;
        return c != nullptr;
    }
    void SetComponentBypass(std::uint32_t id, std::uint32_t, bool bypass) override
    {
        if (Channel* c = Find(id))
            c->bypass = bypass;
    }
    void ExecuteCommand(const std::string& data, const std::string& id) override { commands.emplace_back(data, id); }

    zormackie::MackieSurfaceCore* core = nullptr;
    std::vector<Channel> channels;
    Channel master;
    std::uint32_t selected = kFirstID;
    std::uint32_t eqParameters = 3; // up to 19
    bool playing = false;
    float jogged = 0;
    int hostOffset = 0;
    int faderSets = 0;
    std::vector<mirvasdk::kit::TransportAction> actions;
    std::vector<std::pair<std::uint32_t, int>> navigations;
    std::vector<std::pair<std::string, std::string>> commands;

private:
    static bool& Flag(Channel& c, zormackie::MackieChannelState state)
    {
        switch (state) {
        case zormackie::MackieChannelState::Mute: return c.mute;
        case zormackie::MackieChannelState::Solo: return c.solo;
        case zormackie::MackieChannelState::RecordArm: break;
        }
        return c.rec;
    }
};

} // namespace zormackietest

#pragma once

// FakeMackieHost behind one lock, for tests where the transports' threads and the ticks
// call it at once.

#include "FakeMackieHost.h"

#include <mutex>

namespace zormackietest {

class LockedHost : public mirvasdk::kit::SurfaceHost {
public:
    template <typename F>
    auto With(F&& f)
    {
        std::lock_guard lock(mutex_);
        return f(host_);
    }

#define ZOR_LOCKED(Return, Name, Params, Args)                                                                        \
    Return Name Params override                                                                                        \
    {                                                                                                                  \
        std::lock_guard lock(mutex_);                                                                                  \
        return host_.Name Args;                                                                                        \
    }
    ZOR_LOCKED(void, Transport, (mirvasdk::kit::TransportAction a), (a))
    ZOR_LOCKED(void, Jog, (float f), (f))
    ZOR_LOCKED(void, Navigate, (std::uint32_t k, int d), (k, d))
    ZOR_LOCKED(bool, GetTimeDisplay, (std::uint32_t k, std::string& t), (k, t))
    ZOR_LOCKED(bool, GetChannelCount, (std::uint32_t& c), (c))
    ZOR_LOCKED(bool, GetChannelIDForIndex, (std::uint32_t i, std::uint32_t& id), (i, id))
    ZOR_LOCKED(bool, GetMasterChannelID, (std::uint32_t& id), (id))
    ZOR_LOCKED(void, SetFader, (std::uint32_t id, float v), (id, v))
    ZOR_LOCKED(bool, GetFader, (std::uint32_t id, float& v), (id, v))
    ZOR_LOCKED(void, SetChannelState, (std::uint32_t id, std::uint32_t s, bool v), (id, s, v))
    ZOR_LOCKED(bool, GetChannelState, (std::uint32_t id, std::uint32_t s, bool& v), (id, s, v))
    ZOR_LOCKED(void, AddChannelOffset, (int d), (d))
    ZOR_LOCKED(void, SelectChannel, (std::uint32_t id), (id))
    ZOR_LOCKED(bool, GetSelectedChannel, (std::uint32_t& id), (id))
    ZOR_LOCKED(bool, GetChannelName, (std::uint32_t id, std::string& n), (id, n))
    ZOR_LOCKED(bool, GetPanType, (std::uint32_t id, std::uint32_t& p), (id, p))
    ZOR_LOCKED(bool, GetMeter, (std::uint32_t id, float& v), (id, v))
    ZOR_LOCKED(bool, GetParameterCount, (std::uint32_t id, std::uint32_t c, std::uint32_t& n), (id, c, n))
    ZOR_LOCKED(bool, GetParameterName, (std::uint32_t id, std::uint32_t c, std::uint32_t p, std::string& n),
               (id, c, p, n))
    ZOR_LOCKED(bool, GetParameterDisplay, (std::uint32_t id, std::uint32_t c, std::uint32_t p, std::string& t),
               (id, c, p, t))
    ZOR_LOCKED(bool, GetParameterValue, (std::uint32_t id, std::uint32_t c, std::uint32_t p, float& v), (id, c, p, v))
    ZOR_LOCKED(void, SetParameterValue, (std::uint32_t id, std::uint32_t c, std::uint32_t p, float v), (id, c, p, v))
    ZOR_LOCKED(void, SpinParameter, (std::uint32_t id, std::uint32_t c, std::uint32_t p, float d), (id, c, p, d))
    ZOR_LOCKED(bool, HasComponent, (std::uint32_t id, std::uint32_t c, bool& h), (id, c, h))
    ZOR_LOCKED(bool, GetComponentName, (std::uint32_t id, std::uint32_t c, std::string& n), (id, c, n))
    ZOR_LOCKED(bool, GetChannelFlags, (std::uint32_t id, std::uint32_t& f), (id, f))
    ZOR_LOCKED(bool, GetComponentBypass, (std::uint32_t id, std::uint32_t c, bool& b), (id, c, b))
    ZOR_LOCKED(void, SetComponentBypass, (std::uint32_t id, std::uint32_t c, bool b), (id, c, b))
    ZOR_LOCKED(void, ExecuteCommand, (const std::string& d, const std::string& id), (d, id))
#undef ZOR_LOCKED

private:
    std::mutex mutex_;
    FakeMackieHost host_;
};

} // namespace zormackietest

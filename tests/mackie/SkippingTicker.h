#pragma once

// The host's tick thread as a host that skips idle ticks runs it: after an 'Idle' answer no
// tick comes until the device calls the host from another thread. Unlike the bridge it never
// looks again on its own, so a device that forgets to call stays without ticks.

#include <mirvasdk/kit/PluginBase.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace zormackietest {

class SkippingTicker {
public:
    using Tick = std::function<mirvasdk::kit::TickResult()>;

    explicit SkippingTicker(Tick tick) : tick_(std::move(tick)), thread_([this] { Run(); }) {}
    ~SkippingTicker()
    {
        stop_ = true;
        thread_.join();
    }
    SkippingTicker(const SkippingTicker&) = delete;
    SkippingTicker& operator=(const SkippingTicker&) = delete;

    // For the test host's entries: a call from another thread than the ticks' wakes them.
    void HostCalled()
    {
        if (std::this_thread::get_id() != tickThread_.load())
            wakes_.fetch_add(1);
    }
    // The last answer was 'Idle' and nothing woke the ticks since.
    bool Sleeping() const { return sleeping_; }
    int Ticks() const { return ticks_; }

private:
    void Run()
    {
        tickThread_ = std::this_thread::get_id();
        bool idle = false;
        std::uint64_t idleAt = 0;
        while (!stop_) {
            // As the host does: a wake during the tick counts against its answer.
            const std::uint64_t wakes = wakes_.load();
            if (!idle || wakes != idleAt) {
                idle = tick_() == mirvasdk::kit::TickResult::kIdle;
                idleAt = wakes;
                ++ticks_;
            }
            sleeping_ = idle && wakes_.load() == idleAt;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    Tick tick_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> sleeping_{false};
    std::atomic<int> ticks_{0};
    std::atomic<std::uint64_t> wakes_{0};
    std::atomic<std::thread::id> tickThread_{};
    std::thread thread_; // last: starts once the rest is there
};

// A test host whose calls wake the ticker's ticks. One entry stands for them all: the calls
// that bring ticks back (the cheap query once work returns, a refresh's first read) are
// GetChannelCount.
template <typename Host>
class WakingHost : public Host {
public:
    bool GetChannelCount(std::uint32_t& count) override
    {
        if (SkippingTicker* waking = ticker.load())
            waking->HostCalled();
        return Host::GetChannelCount(count);
    }
    std::atomic<SkippingTicker*> ticker{nullptr};
};

} // namespace zormackietest

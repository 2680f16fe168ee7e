#pragma once

#include "MackieSurfaceCore.h"
#include "MidiDeviceThread.h"
#include "MidiPortWatch.h"
#include "MidiTransport.h"

#include <mirvasdk/kit/PluginBase.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zormackie {

// The surface's units on their transports, and the device thread that connects them: a
// unit whose port is absent waits, says so once, and connects when the port appears (looked
// for once a second; the thread sleeps on a condition variable in between). Received bytes
// reach the core on the transports' own threads; feedback goes out at once from a feedback
// thread woken by the core, and on the host's ticks (meters, keep-alive). Ticks with no unit
// to serve say idle; a host that then stops them hears from the device once there is work.
class MackieDevice : private MackieFeedbackSink {
public:
    static constexpr std::uint64_t kPortPollMs = 1000;
    using TransportFactory = std::function<std::unique_ptr<zormidi::MidiTransport>(const MackieSettings::Unit&)>;
    // Where status lines go (the default writes to stderr).
    using Reporter = std::function<void(const std::string&)>;

    explicit MackieDevice(mirvasdk::kit::SurfaceHost& host, TransportFactory factory = nullptr, Reporter reporter = nullptr);
    ~MackieDevice() override;
    MackieDevice(const MackieDevice&) = delete;
    MackieDevice& operator=(const MackieDevice&) = delete;

    // Builds the transports of the current settings and starts the device thread.
    void Start();
    void Stop();
    bool IsRunning() const { return running_; }
    // The host's update tick (any thread); idle while no unit needs ticks.
    mirvasdk::kit::TickResult Tick();

    MackieSurfaceCore& Core() { return core_; }
    const MackieSurfaceCore& Core() const { return core_; }

    // The last status line of each unit, in the units' order ("" before the first).
    std::vector<std::string> Status() const;

    static std::uint64_t NowMs();
    static std::unique_ptr<zormidi::MidiTransport> DefaultTransport(const MackieSettings::Unit& unit);

private:
    void Send(std::size_t unit, const std::uint8_t* data, std::size_t size) override;
    void FeedbackWanted() override;
    // The device thread's work: connects each unit's transport, or notices it went away.
    void PollUnits(std::vector<zormidi::MidiPortWatch>& watches);
    void Report(std::size_t unit, const std::string& line);
    // After work came off the ticks (a unit connected or spoke, a query fell due): a host
    // whose last tick heard 'idle' may have stopped them, and any call brings them back.
    void ResumeTicks();

    mirvasdk::kit::SurfaceHost& host_;
    MackieSurfaceCore core_;
    TransportFactory factory_;
    Reporter reporter_;
    // Built before the thread starts and dropped after it ended; the transports themselves
    // are safe to send on from any thread.
    std::vector<std::unique_ptr<zormidi::MidiTransport>> transports_;
    std::vector<std::string> names_;
    // Held by a tick (the host's worker thread) and while the transports are built or
    // dropped (the main thread), so a tick never sends on a transport being closed.
    std::mutex tickMutex_;
    zormidi::MidiDeviceThread thread_;
    zormidi::MidiDeviceThread feedbackThread_; // woken by the core: Refresh
    std::atomic<bool> running_{false};
    std::atomic<bool> hostIdle_{false}; // the last tick said idle
    mutable std::mutex statusMutex_;
    std::vector<std::string> status_;
};

} // namespace zormackie

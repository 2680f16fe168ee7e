#pragma once

#include "MidiDeviceThread.h"
#include "MidiPortWatch.h"
#include "MidiSurfaceCore.h"
#include "MidiTransport.h"

#include <mirvasdk/kit/PluginBase.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace zormidisurface {

// The controller on its transport, and the thread that connects it: an absent port is waited
// for (looked for once a second, said once per reason) and connected when it appears. Input
// reaches the core on the transport's thread; feedback goes out on the host's ticks, which
// say idle while there is no controller or nothing to show on it.
class MidiDevice : private MidiFeedbackSink {
public:
    static constexpr std::uint64_t kPortPollMs = 1000;
    using TransportFactory = std::function<std::unique_ptr<zormidi::MidiTransport>(const MidiSettings&)>;
    using Reporter = std::function<void(const std::string&)>;

    MidiDevice(mirvasdk::kit::SurfaceHost& host, MidiMapLibrary maps, TransportFactory factory = nullptr,
               Reporter reporter = nullptr);
    ~MidiDevice() override;
    MidiDevice(const MidiDevice&) = delete;
    MidiDevice& operator=(const MidiDevice&) = delete;

    void Start();
    void Stop();
    bool IsRunning() const { return running_; }
    // The host's update tick (any thread).
    mirvasdk::kit::TickResult Tick();

    MidiSurfaceCore& Core() { return core_; }
    const MidiSurfaceCore& Core() const { return core_; }
    void Report(const std::string& line) { reporter_(line); }

    static std::uint64_t NowMs();
    static std::unique_ptr<zormidi::MidiTransport> DefaultTransport(const MidiSettings& settings);

private:
    void Send(const std::uint8_t* data, std::size_t size) override;
    // The device thread's work: connects the transport, or notices it went away.
    void PollPort(zormidi::MidiPortWatch& watch);
    // After work came off the ticks (the controller connected, a control was learned): a host
    // whose last tick heard 'idle' may have stopped them, and any call brings them back.
    void ResumeTicks();

    mirvasdk::kit::SurfaceHost& host_;
    MidiSurfaceCore core_;
    TransportFactory factory_;
    Reporter reporter_;
    std::unique_ptr<zormidi::MidiTransport> transport_;
    std::mutex tickMutex_;
    zormidi::MidiDeviceThread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> hostIdle_{false}; // the last tick said idle
};

} // namespace zormidisurface

#pragma once

#include "BridgeChannel.h"
#include "BridgedDeviceMemory.h"

#include <mirvasdk/MIRVASDK.h>
#include <zorcore/UString.h>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace zorcontrolsurfacehost {

// The host's end of a plug-in that runs in a bridge process of its own: starts the process,
// loads the module there and stands in for the module's suites. Plug-in suite calls become
// messages with a time limit; the plug-in's host suite calls come back as messages and are
// answered by the real host suites, with references the host never handed out refused.
// When the process ends or stops answering, every later call fails at once and the stop
// handler is told (on any thread).
class ControlSurfaceBridgeClient : public std::enable_shared_from_this<ControlSurfaceBridgeClient> {
public:
    using StopHandler = std::function<void()>;

    // Starts the bridge program for the module and loads it there. Null, with the reason in
    // error, when that did not work out.
    static std::shared_ptr<ControlSurfaceBridgeClient> Start(const std::string& modulePath, unsigned long hostID,
                                                             StopHandler onStop,
                                                             std::shared_ptr<BridgedDeviceMemory> memory,
                                                             std::string& error);
    ~ControlSurfaceBridgeClient();
    ControlSurfaceBridgeClient(const ControlSurfaceBridgeClient&) = delete;
    ControlSurfaceBridgeClient& operator=(const ControlSurfaceBridgeClient&) = delete;

    // Unloads the module in the bridge and ends the process (killed when it does not end in
    // time). The stop handler is not told.
    void Shutdown();

    bool IsRunning() const;
    // Why the process ended; empty while it runs or after Shutdown.
    std::string StopReason() const;
    pid_t ProcessID() const { return pid_; }

    // The plug-in's answers to these were taken once at load.
    const zorcore::UString& GetPluginID() const { return id_; }
    const zorcore::UString& GetPluginDisplayString() const { return displayName_; }

    zorcore::UString GetSettings();
    // The plug-in's status text (a call like GetSettings: a bridge that does not answer within
    // the call limit is stopped, as for any other call).
    zorcore::UString GetStatusText();
    void SetSettings(const zorcore::UString& settings);
    bool HasSettingsDialog();
    bool RunSettingsDialog();
    void Suspend();
    void Resume();
    MIRVASDK_ControlSurface* Connect(MIRVASDK_ControlSurfaceHost* host);
    void Disconnect();

    // Stand-ins for the plug-in's suites; null where the plug-in has none.
    const MIRVASDK_ControlSurfaceSuite1* SurfaceSuite() const { return surfaceSuite_; }
    const MIRVASDK_ControlSurfaceTransportSuite1* TransportSuite() const { return transportSuite_; }
    const MIRVASDK_ControlSurfaceMixerSuite1* MixerSuite() const { return mixerSuite_; }
    const MIRVASDK_ControlSurfaceMarkerSuite1* MarkerSuite() const { return markerSuite_; }
    const MIRVASDK_ControlSurfaceCommandSuite1* CommandSuite() const { return commandSuite_; }

    // For the message code: a plug-in reference as the host holds it, and host references
    // this plug-in may use.
    struct RemoteRef {
        std::weak_ptr<ControlSurfaceBridgeClient> client;
        std::uint64_t value;
    };
    void* Wrap(std::uint64_t value);
    // A host reference is allowed as the kind it was handed out as (typeid(Ref).hash_code()):
    // a transport reference given where a mixer is expected is refused, not called.
    void AllowHostRef(std::size_t kind, std::uint64_t value);
    bool IsAllowedHostRef(std::size_t kind, std::uint64_t value) const;
    BridgeChannel& Channel() { return *channel_; }
    // A binding the host gave to or read from the plug-in, kept in the device's memory.
    void NoteBinding(const zorcore::UString& buttonID, const zorcore::UString& data, const zorcore::UString& commandID);

    // Idle ticks. A tick kind (0: OnUpdateTimer, 1: OnControlSurfaceUpdateTimer) that answered
    // MIRVASDK_Idle is answered so here without crossing, until something may have given it
    // work again: a call of the plug-in into the host, a call of the host into the plug-in
    // other than a tick, or kIdleRecheckMs (then one tick crosses, so a plug-in that forgot
    // to call is late by that at most). A new process starts with every tick crossing.
    // crossTick makes the real call. Any thread; each kind on one thread at a time.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    MIRVASDK_Result Tick(std::size_t kind, const std::function<MIRVASDK_Result()>& crossTick);
    // Something the plug-in's ticks (but exceptKind's) may have to act on happened (any thread).
    static constexpr std::size_t kNoTick = ~std::size_t{0};
    void Wake(std::size_t exceptKind = kNoTick);
    // Before the plug-in is connected: the clock Tick reads (tests move it).
    void SetTickClock(Clock clock) { tickClock_ = std::move(clock); }
    static constexpr std::uint32_t kIdleRecheckMs = 1000;
    // A tick crossing (for the message code): it carries the host's answers, taken now, to the
    // queries the plug-in asked in its last tick of that kind, so that a tick asking what it
    // asked last time crosses once each way; its answer says what the plug-in asked this time.
    bool ExchangeTick(std::uint32_t op, const WireWriter& args, std::vector<std::uint8_t>& reply);
    // A tick's run of queries bigger than this is not answered in advance.
    static constexpr std::size_t kMaxTickRunBytes = 1u << 20;

    // Call time limits, milliseconds.
    static constexpr std::uint32_t kCallTimeoutMs = 1000;
    // A suite call not answered within this stalls the device until it answers (see
    // BridgeChannel::Call); one that stays stalled for kCallTimeoutMs is ended.
    static constexpr std::uint32_t kAnswerWithinMs = 100;
    static constexpr std::uint32_t kStartTimeoutMs = 10000;
    static constexpr std::uint32_t kConnectTimeoutMs = 5000;
    // Host queries one batch message may carry.
    static constexpr std::uint32_t kMaxBatchedCalls = 4096;

private:
    ControlSurfaceBridgeClient(pid_t pid, int fd, StopHandler onStop, std::shared_ptr<BridgedDeviceMemory> memory);
    bool Load(const std::string& modulePath, unsigned long hostID, std::string& error);
    void ServeHostCall(std::uint32_t op, WireReader& in, WireWriter& out);
    void ServeHostEntry(std::uint32_t op, WireReader& in, WireWriter& out);
    void OnClosed(const std::string& why);
    bool Reap(int& status, int waitMs);
    // A module op; false when the call failed or the bridge refused it.
    bool CallModule(std::uint32_t op, const WireWriter& args, std::vector<std::uint8_t>& reply,
                    std::uint32_t timeoutMs, const std::function<void()>& pump = {});
    // A module op without arguments that answers one text, or one flag; nullopt or false when
    // the call or its answer failed.
    std::optional<std::string> CallForText(std::uint32_t op);
    // The answers to kind's last run of queries, appended to the tick's message (a count of 0
    // when there are none to give).
    void AppendTickAnswers(std::size_t kind, WireWriter& call);
    bool CallForFlag(std::uint32_t op, std::uint32_t timeoutMs, const std::function<void()>& pump = {});

    pid_t pid_;
    StopHandler onStop_;
    std::shared_ptr<BridgedDeviceMemory> memory_;
    std::unique_ptr<BridgeChannel> channel_;
    zorcore::UString id_;
    zorcore::UString displayName_;
    const MIRVASDK_ControlSurfaceSuite1* surfaceSuite_ = nullptr;
    const MIRVASDK_ControlSurfaceTransportSuite1* transportSuite_ = nullptr;
    const MIRVASDK_ControlSurfaceMixerSuite1* mixerSuite_ = nullptr;
    const MIRVASDK_ControlSurfaceMarkerSuite1* markerSuite_ = nullptr;
    const MIRVASDK_ControlSurfaceCommandSuite1* commandSuite_ = nullptr;

    std::mutex reapMutex_; // apart: reaping may wait, the rest must not
    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, void*> wrapped_;
    std::set<std::pair<std::size_t, std::uint64_t>> hostRefs_;
    bool connected_ = false;
    std::size_t hostCallsInFlight_ = 0;
    std::condition_variable hostCallsDone_;
    std::string stopReason_;
    bool intentional_ = false;
    bool reaped_ = false;
    bool running_ = true;

    // Wakes per tick kind. A tick kind that answered 'Idle' stores the count it saw before it
    // crossed, plus one (0: not idle), and until when it stays so: a wake in the meantime,
    // even during that tick, makes the two differ.
    std::atomic<std::uint64_t> wakes_[2] = {};
    struct IdleTick {
        std::atomic<std::uint64_t> idleAtWake{0};
        std::atomic<std::int64_t> recheckAtNs{0};
    };
    IdleTick idleTicks_[2];
    Clock tickClock_ = [] { return std::chrono::steady_clock::now(); };
    // Per tick kind, the queries its last crossing asked, as a batch message lists them.
    std::mutex tickRunMutex_;
    std::vector<std::uint8_t> tickRuns_[2];
};

} // namespace zorcontrolsurfacehost

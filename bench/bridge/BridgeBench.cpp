// A plug-in in a process of its own: what one call across costs, how soon a dead bridge is
// noticed, and what an idle bridged device costs on its two update ticks.
#include <zorcontrolsurfacehost/ControlSurfaceHostBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>
#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>
#include <zorcontrolsurfacehost/PluginTransportWrapper.h>
#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <pkbroker/PKBroker.h>
#include <pkbroker/PKSuites.h>

#include "LatencySamples.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace csh = zorcontrolsurfacehost;

namespace {

using Clock = std::chrono::steady_clock;

class Transport : public csh::ControlSurfaceHostTransportBase {
public:
    MIRVASDK_Result GetPlayState(MIRVASDK_U8* outState) const override
    {
        *outState = 1;
        return MIRVASDK_Success;
    }
};

class Host : public csh::ControlSurfaceHostBase {
public:
    MIRVASDK_Result GetTransportRef(MIRVASDK_ControlSurfaceHostTransport** out) override
    {
        *out = transport.GetControlSurfaceHostTransportRef();
        return MIRVASDK_Success;
    }
    Transport transport;
};

void Setup()
{
    static const bool done = [] {
        (void)csh::BindSuiteBroker(PKBroker_GetBasicSuite());
        csh::RegisterStringSuite();
        csh::ControlSurfaceHostBase::RegisterSuite();
        csh::ControlSurfaceHostTransportBase::RegisterSuite();
        return true;
    }();
    (void)done;
}

csh::ControlSurfacePluginPtr LoadBridged(const std::string& path, csh::ControlSurfacePlugin::StopHandler onStop = {},
                                        bool ownProcess = true)
{
    Setup();
    csh::ControlSurfacePluginPtr plugin(new csh::ControlSurfacePlugin(zorcore::UTF8to16(path)));
    plugin->SetRunsInOwnProcess(ownProcess);
    plugin->SetStopHandler(std::move(onStop));
    return plugin->Load(1) ? plugin : nullptr;
}

struct Connected {
    Host host;
    csh::ControlSurfacePluginPtr plugin;
    MIRVASDK_ControlSurface* surface = nullptr;
    bool Open(const std::string& fixture)
    {
        plugin = LoadBridged(std::string(ZOR_FIXTURE_DIRECTORY) + "/" + fixture + ".mcsrf");
        surface = plugin ? plugin->Connect(host.GetControlSurfaceHostRef()) : nullptr;
        return surface != nullptr;
    }
    ~Connected()
    {
        if (plugin) {
            plugin->Disconnect();
            plugin->Unload();
        }
    }
};

template <typename Call>
void TimeEach(benchmark::State& state, Call call, std::chrono::microseconds gap = {})
{
    for (int i = 0; i < 200; ++i)
        (void)call(); // warm
    zorbench::LatencySamples samples;
    for (auto _ : state) {
        if (gap.count())
            std::this_thread::sleep_for(gap);
        const auto start = Clock::now();
        const MIRVASDK_Result result = call();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.Add(seconds * 1e6);
        if (result != MIRVASDK_Success) {
            state.SkipWithError("a call failed");
            break;
        }
    }
    samples.Report(state);
}

// A call into the bridged plug-in that is answered (the mixer's GetMaxChannelStripCount): one
// message each way. With asks_host the plug-in asks the host's play state inside it, a host
// suite call through the bridge (answered on the waiting host thread): the difference is that
// call's cost. Arg 2: a report (SetChannelOffset), answered as every call is.
void BM_BridgedCall(benchmark::State& state)
{
    Connected connected;
    MIRVASDK_ControlSurfaceMixer* mixer = nullptr;
    if (!connected.Open(state.range(0) == 1 ? "tick_asks_host" : "good") ||
        connected.plugin->GetControlSurfaceSuite()->GetMixerRef(connected.surface, &mixer) != MIRVASDK_Success) {
        state.SkipWithError("the fixture did not load in its own process");
        return;
    }
    const MIRVASDK_ControlSurfaceMixerSuite1* suite = connected.plugin->GetControlSurfaceMixerSuite();
    MIRVASDK_U32 count = 0;
    if (state.range(0) == 2)
        TimeEach(state, [&] { return suite->SetChannelOffset(mixer, 1); });
    else
        TimeEach(state, [&] { return suite->GetMaxChannelStripCount(mixer, &count); });
}
BENCHMARK(BM_BridgedCall)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Iterations(20000)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

// The same calls 2 ms apart, as a fader or key press comes: every thread on the way sleeps
// between them, so each call pays the wake-ups that back-to-back calls are spared.
void BM_SpacedBridgedCall(benchmark::State& state)
{
    Connected connected;
    MIRVASDK_ControlSurfaceMixer* mixer = nullptr;
    if (!connected.Open(state.range(0) == 1 ? "tick_asks_host" : "good") ||
        connected.plugin->GetControlSurfaceSuite()->GetMixerRef(connected.surface, &mixer) != MIRVASDK_Success) {
        state.SkipWithError("the fixture did not load in its own process");
        return;
    }
    const MIRVASDK_ControlSurfaceMixerSuite1* suite = connected.plugin->GetControlSurfaceMixerSuite();
    MIRVASDK_U32 count = 0;
    TimeEach(
        state, [&] { return suite->GetMaxChannelStripCount(mixer, &count); }, std::chrono::microseconds(2000));
}
BENCHMARK(BM_SpacedBridgedCall)->ArgName("kind")->Arg(0)->Arg(1)->Iterations(1000)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

// From the bridge process's death (SIGKILL) to the host's stop handler.
void BM_DeadBridgeDetection(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable cv;
    zorbench::LatencySamples samples;
    for (auto _ : state) {
        Clock::time_point stoppedAt;
        bool stopped = false;
        auto plugin = LoadBridged(std::string(ZOR_FIXTURE_DIRECTORY) + "/good.mcsrf", [&] {
            std::lock_guard lock(mutex);
            stoppedAt = Clock::now();
            stopped = true;
            cv.notify_all();
        });
        if (!plugin) {
            state.SkipWithError("the fixture did not load in its own process");
            break;
        }
        const auto killedAt = Clock::now();
        ::kill(static_cast<pid_t>(plugin->GetBridgeProcessID()), SIGKILL);
        std::unique_lock lock(mutex);
        if (!cv.wait_for(lock, std::chrono::seconds(5), [&] { return stopped; })) {
            state.SkipWithError("the death was not noticed");
            break;
        }
        const double seconds = std::chrono::duration<double>(stoppedAt - killedAt).count();
        state.SetIterationTime(seconds);
        samples.Add(seconds * 1e6);
        lock.unlock();
        plugin->Unload();
    }
    samples.Report(state);
}
BENCHMARK(BM_DeadBridgeDetection)->Iterations(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Summed over the process's threads from schedstat (nanoseconds), not stat (clock ticks of
// 10 ms, too coarse for a fraction of a percent over two seconds).
double ProcessCpuSeconds(pid_t pid)
{
    double total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (in >> ns)
            total += static_cast<double>(ns) / 1e9;
    }
    return total;
}

double SelfCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// An idle bridged device ticked on both timers every 10 ms for two seconds: CPU of the host
// side (this process, the ticking included) and of the bridge process, in percent of one core.
// Arg 0: a kit plug-in whose ticks do nothing; 1: the OSC surface without a client; 2: the kit
// plug-in in process, for comparison (bridge_cpu_pct is then 0).
void BM_IdleBridgedDevice(benchmark::State& state)
{
    Host host;
    auto plugin = LoadBridged(state.range(0) == 1 ? std::string(ZOR_PLUGIN_DIRECTORY) + "/osc.mcsrf"
                                                  : std::string(ZOR_FIXTURE_DIRECTORY) + "/kit_sample.mcsrf",
                              {}, state.range(0) != 2);
    if (plugin && state.range(0) == 1)
        plugin->SetSettings(u"port=39873\n");
    MIRVASDK_ControlSurface* surface = plugin ? plugin->Connect(host.GetControlSurfaceHostRef()) : nullptr;
    if (!surface) {
        state.SkipWithError("the OSC surface did not load in its own process");
        return;
    }
    const MIRVASDK_ControlSurfaceSuite1* suite = plugin->GetControlSurfaceSuite();
    const pid_t bridge = static_cast<pid_t>(plugin->GetBridgeProcessID());
    const auto bridgeCpu = [&] { return bridge > 0 ? ProcessCpuSeconds(bridge) : 0.0; };
    for (auto _ : state) {
        const double selfBefore = SelfCpuSeconds();
        const double bridgeBefore = bridgeCpu();
        const auto start = Clock::now();
        std::atomic<bool> run{true};
        std::thread worker([&] {
            while (run.load()) {
                if (suite->OnControlSurfaceUpdateTimer)
                    (void)suite->OnControlSurfaceUpdateTimer(surface);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        while (Clock::now() - start < std::chrono::seconds(2)) {
            if (suite->OnUpdateTimer)
                (void)suite->OnUpdateTimer(surface);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        run = false;
        worker.join();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["host_cpu_pct"] = 100.0 * (SelfCpuSeconds() - selfBefore) / wall;
        state.counters["bridge_cpu_pct"] = 100.0 * (bridgeCpu() - bridgeBefore) / wall;
    }
    plugin->Disconnect();
    plugin->Unload();
}
BENCHMARK(BM_IdleBridgedDevice)->ArgName("device")->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(
    benchmark::kMillisecond);

} // namespace

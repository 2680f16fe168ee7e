// zorrefapp's host with a plug-in whose main-thread hook sleeps: the worker tick's mean gap
// should stay at the 10 ms period however long the main thread's tick takes.
//
// Usage: bench_refhost_ticks [seconds per run, default 5]

#include "RefHost.h"

#include "../../tests/fixtures/tick_probe.h"
#include "../../tests/support/HostSuites.h"

#include <zorcontrolsurfacehost/ControlSurfaceHostCommandBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMarkerBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMixerBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>
#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <pkbroker/PKBroker.h>
#include <zorcore/Executor.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace csh = zorcontrolsurfacehost;

namespace {

void Run(const csh::ControlSurfacePluginPtr& plugin, TickProbeStats& stats, int uiSleepMs, int seconds)
{
    stats.Reset();
    stats.uiSleepMs = uiSleepMs;
    const zorcore::RefPtr<zorrefapp::RefHost> host(new zorrefapp::RefHost());
    host->UpdateConnections({plugin});
    zorcore::EventLoop::Current().RunFor(std::chrono::seconds(seconds));
    host->Stop();
    host->UpdateConnections({});
    const int workerTicks = stats.workerTicks;
    const double meanGapMs =
        workerTicks > 1 ? static_cast<double>(stats.workerGapSumNs.load()) / 1e6 / (workerTicks - 1) : 0.0;
    std::printf("main-thread hook sleeps %2d ms: main ticks %5d, worker ticks %5d, worker mean gap %6.3f ms\n",
                uiSleepMs, stats.uiTicks.load(), workerTicks, meanGapMs);
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    zortest::PublishHostSuites();

    const std::string path = ZOR_TICK_PROBE_PATH;
    const csh::ControlSurfacePluginPtr plugin(new csh::ControlSurfacePlugin(zorcore::UTF8to16(path)));
    void* module = plugin->Load(0x5A4F5254) ? dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD) : nullptr;
    auto statsOf = module ? reinterpret_cast<ZorTickProbeStatsFn>(dlsym(module, "ZorTickProbe_Stats")) : nullptr;
    if (!statsOf) {
        std::fprintf(stderr, "bench_refhost_ticks: cannot load %s\n", path.c_str());
        return 1;
    }
    std::printf("%d s per run, target period 10 ms\n", seconds);
    Run(plugin, *statsOf(), 0, seconds);
    Run(plugin, *statsOf(), 20, seconds);
    plugin->Unload();
    return 0;
}

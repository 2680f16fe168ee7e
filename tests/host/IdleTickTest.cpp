// Ticks that answer 'Idle': the caller gets the same answers in process and in a process of
// its own, while through the bridge an idle tick stops crossing until the plug-in or the host
// calls the other, or the recheck interval passes.

#include "HostTestSupport.h"

#include <zorcontrolsurfacehost/ControlSurfaceHostBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>
#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>
#include <zorcontrolsurfacehost/PluginTransportWrapper.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace zorcontrolsurfacehost {
struct ControlSurfacePluginTestAccess {
    template <typename Clock>
    static void SetTickClock(ControlSurfacePlugin& plugin, Clock clock)
    {
        plugin.SetTickClock(std::move(clock));
    }
};
} // namespace zorcontrolsurfacehost

namespace csh = zorcontrolsurfacehost;
using namespace hosttest;

namespace {

// Counts what the probe does: Play inside each update tick that reached it, Stop inside each
// worker tick, Record from a thread of its own.
class CountingTransport : public csh::ControlSurfaceHostTransportBase {
public:
    MIRVASDK_Result Play() override { return Count(updateTicks); }
    MIRVASDK_Result Stop() override { return Count(workerTicks); }
    MIRVASDK_Result Record() override { return Count(ownCalls); }
    std::atomic<int> updateTicks{0}, workerTicks{0}, ownCalls{0};

private:
    static MIRVASDK_Result Count(std::atomic<int>& counter)
    {
        ++counter;
        return MIRVASDK_Success;
    }
};

class ProbeHost : public csh::ControlSurfaceHostBase {
public:
    ProbeHost() : csh::ControlSurfaceHostBase(false) {}
    MIRVASDK_Result GetTransportRef(MIRVASDK_ControlSurfaceHostTransport** out) override
    {
        *out = transport.GetControlSurfaceHostTransportRef();
        return MIRVASDK_Success;
    }
    CountingTransport transport;
};

// The steps, each with how many ticks reached the plug-in by its end.
struct Outcome {
    std::vector<MIRVASDK_Result> results;
    std::vector<int> updateTicks;
    std::vector<int> workerTicks;
};

class IdleTickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BindRecordingBroker();
        csh::ControlSurfaceHostBase::RegisterSuite();
        csh::ControlSurfaceHostTransportBase::RegisterSuite();
    }

    static Outcome Run(bool ownProcess)
    {
        Outcome outcome;
        csh::ControlSurfacePluginPtr plugin(new csh::ControlSurfacePlugin(U(FixturePath("idle_probe"))));
        plugin->SetRunsInOwnProcess(ownProcess);
        // The recheck interval passes only when the test says so.
        std::atomic<std::int64_t> seconds{0};
        csh::ControlSurfacePluginTestAccess::SetTickClock(
            *plugin, [&] { return std::chrono::steady_clock::time_point(std::chrono::seconds(seconds.load())); });
        EXPECT_TRUE(plugin->Load(7)) << plugin->GetLoadError();
        ProbeHost host;
        MIRVASDK_ControlSurface* surface = plugin->Connect(host.GetControlSurfaceHostRef());
        EXPECT_NE(surface, nullptr);
        if (!surface)
            return outcome;
        const MIRVASDK_ControlSurfaceSuite1* suite = plugin->GetControlSurfaceSuite();
        MIRVASDK_ControlSurfaceTransport* transportRef = nullptr;
        EXPECT_EQ(suite->GetTransportRef(surface, &transportRef), MIRVASDK_Success);
        csh::PluginTransportWrapper transport;
        transport.SetContext(transportRef, plugin->GetControlSurfaceTransportSuite());

        const auto note = [&](MIRVASDK_Result result) {
            outcome.results.push_back(result);
            outcome.updateTicks.push_back(host.transport.updateTicks.load());
            outcome.workerTicks.push_back(host.transport.workerTicks.load());
        };
        const auto update = [&] { note(suite->OnUpdateTimer(surface)); };
        const auto worker = [&] { note(suite->OnControlSurfaceUpdateTimer(surface)); };

        worker();                              // 0: crosses, idle
        update();                              // 1: crosses; its host calls wake the worker tick
        update();                              // 2: skipped
        worker();                              // 3: crosses; its host calls wake the update tick
        worker();                              // 4: skipped
        update();                              // 5: crosses
        update();                              // 6: skipped
        (void)transport.SetRecordState(true);  // a report from the host
        update();                              // 7: crosses; starts the plug-in's own call
        // The plug-in's call from its own thread reaches the host when it does.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (host.transport.ownCalls.load() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(host.transport.ownCalls.load(), 1);
        update();                              // 8: crosses
        update();                              // 9: skipped
        seconds = 1;                           // the recheck interval passed
        update();                              // 10: crosses
        update();                              // 11: skipped
        plugin->Disconnect();
        plugin->Unload();
        return outcome;
    }
};

TEST_F(IdleTickTest, BridgedIdleTicksWaitForACallOrTheRecheck)
{
    const Outcome inProcess = Run(false);
    const Outcome bridged = Run(true);

    // The caller sees 'Idle' every time, either way.
    const std::vector<MIRVASDK_Result> idle(12, MIRVASDK_Idle);
    EXPECT_EQ(inProcess.results, idle);
    EXPECT_EQ(bridged.results, idle);
    // In process every tick reaches the plug-in.
    EXPECT_EQ(inProcess.updateTicks, (std::vector<int>{0, 1, 2, 2, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(inProcess.workerTicks, (std::vector<int>{1, 1, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3}));
    // Through the bridge only those after something that could have given them work.
    EXPECT_EQ(bridged.updateTicks, (std::vector<int>{0, 1, 1, 1, 1, 2, 2, 3, 4, 4, 5, 5}));
    EXPECT_EQ(bridged.workerTicks, (std::vector<int>{1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
}

} // namespace

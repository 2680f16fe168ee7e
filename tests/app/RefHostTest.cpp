// The reference application's host with a plug-in whose ticks can be slowed down or held.
#include "RefHost.h"

#include "../fixtures/tick_probe.h"
#include "../support/HostSuites.h"

#include <zorcontrolsurfacehost/ControlSurfaceHostCommandBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMarkerBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMixerBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>
#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <pkbroker/PKBroker.h>
#include <zorcore/Executor.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace csh = zorcontrolsurfacehost;
using namespace std::chrono_literals;

namespace {

bool PumpUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        zorcore::EventLoop::Current().RunFor(2ms);
    }
    return true;
}

class RefHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zortest::PublishHostSuites();

        const char* dir = std::getenv("ZOR_FIXTURE_DIR");
        const std::string path = (std::filesystem::path(dir ? dir : ".") / "tick_probe.mcsrf").string();
        plugin = new csh::ControlSurfacePlugin(zorcore::UTF8to16(path));
        ASSERT_TRUE(plugin->Load(0x5A4F5254));
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(module, nullptr);
        auto statsOf = reinterpret_cast<ZorTickProbeStatsFn>(dlsym(module, "ZorTickProbe_Stats"));
        ASSERT_NE(statsOf, nullptr);
        stats = statsOf();
        stats->Reset();
        host = new zorrefapp::RefHost();
    }
    void TearDown() override
    {
        if (stats)
            stats->holdWorker = false;
        if (host) {
            host->Stop();
            host->UpdateConnections({});
        }
        host.reset();
        if (plugin)
            plugin->Unload();
    }

    csh::ControlSurfacePluginPtr plugin;
    TickProbeStats* stats = nullptr;
    zorcore::RefPtr<zorrefapp::RefHost> host;
};

TEST_F(RefHostTest, WorkerTickRunsWhileTheMainThreadTickIsBusy)
{
    // Each main-thread tick waits inside the plug-in until the worker ticked three more
    // times: a worker tick that waited for the main thread's tick would never come.
    stats->uiWaitsForWorkerTicks = 3;
    host->UpdateConnections({plugin});
    ASSERT_TRUE(PumpUntil([&] { return stats->uiWaitsMet + stats->uiWaitsMissed >= 3; }));
    EXPECT_EQ(stats->uiWaitsMissed, 0);
}

TEST_F(RefHostTest, DisconnectWaitsOutAWorkerTickThatIsCallingTheSurface)
{
    host->UpdateConnections({plugin});
    stats->holdWorker = true;
    ASSERT_TRUE(PumpUntil([&] { return stats->inWorker.load(); }));
    std::thread release([this] {
        std::this_thread::sleep_for(30ms);
        stats->holdWorker = false;
    });
    host->UpdateConnections({}); // returns once the held tick has left the surface
    release.join();
    EXPECT_EQ(stats->disconnects, 1);
    EXPECT_EQ(stats->disconnectsDuringWorkerTick, 0);
    EXPECT_EQ(host->ConnectionCount(), 0u);
}

TEST_F(RefHostTest, MixerNotificationsSendOnlyWhatChanged)
{
    host->UpdateConnections({plugin});
    // A new surface hears every channel's four states once.
    const int atConnect = stats->mixerCalls;
    EXPECT_EQ(atConnect, 4 * static_cast<int>(zorrefapp::ProjectModel::kDefaultChannelCount + 1));

    zorrefapp::ProjectModel& model = host->Model();
    const std::uint32_t channel = zorrefapp::ProjectModel::kFirstChannelID;
    zorrefapp::ChannelSnapshot before;
    ASSERT_TRUE(model.GetChannel(channel, before));
    ASSERT_TRUE(model.SetFader(channel, before.fader)); // unchanged, and faders are not pushed
    ASSERT_TRUE(model.SetState(channel, zorrefapp::ChannelState::Solo, before.solo));
    zorcore::EventLoop::Current().RunFor(20ms);
    EXPECT_EQ(stats->mixerCalls, atConnect);

    ASSERT_TRUE(model.SetState(channel, zorrefapp::ChannelState::Mute, !before.mute));
    EXPECT_TRUE(PumpUntil([&] { return stats->mixerCalls == atConnect + 1; }));
    zorcore::EventLoop::Current().RunFor(20ms);
    EXPECT_EQ(stats->mixerCalls, atConnect + 1);
}

} // namespace

// The host's side of a plug-in in its own process while the plug-in's threads and several
// host threads call at once.

#include "BridgeTestHost.h"
#include "HostTestSupport.h"

#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>
#include <zorcontrolsurfacehost/PluginTransportWrapper.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace csh = zorcontrolsurfacehost;
using namespace hosttest;

namespace {

TEST(BridgedPluginThreads, PluginThreadsAndHostThreadsCallAtOnce)
{
    BindRecordingBroker();
    csh::ControlSurfaceHostBase::RegisterSuite();
    csh::ControlSurfaceHostTransportBase::RegisterSuite();
    CountingHost host;
    csh::ControlSurfacePluginPtr plugin(new csh::ControlSurfacePlugin(U(FixturePath("endless_threads"))));
    plugin->SetRunsInOwnProcess(true);
    ASSERT_TRUE(plugin->Load(3)) << plugin->GetLoadError();
    // Connect starts four plug-in threads that ask the host's transport in a loop.
    MIRVASDK_ControlSurface* surface = plugin->Connect(host.GetControlSurfaceHostRef());
    ASSERT_NE(surface, nullptr);
    MIRVASDK_ControlSurfaceTransport* transportRef = nullptr;
    ASSERT_EQ(plugin->GetControlSurfaceSuite()->GetTransportRef(surface, &transportRef), MIRVASDK_Success);
    MIRVASDK_ControlSurfaceMixer* mixerRef = nullptr;
    ASSERT_EQ(plugin->GetControlSurfaceSuite()->GetMixerRef(surface, &mixerRef), MIRVASDK_Success);
    const MIRVASDK_ControlSurfaceMixerSuite1* mixer = plugin->GetControlSurfaceMixerSuite();

    // Meanwhile three host threads tell the plug-in about the transport (posted) and ask it
    // something (answered).
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            csh::PluginTransportWrapper transport;
            transport.SetContext(transportRef, plugin->GetControlSurfaceTransportSuite());
            for (int i = 0; i < 200; ++i) {
                if (transport.SetPlayState(i % 2 == 0) != MIRVASDK_Success)
                    ++failed;
                if (transport.SetTimeDisplay(static_cast<MIRVASDK_U32>(t), zorcore::UString(u"00:00:0") +
                                                                               char16_t(u'0' + i % 10)) !=
                    MIRVASDK_Success)
                    ++failed;
                MIRVASDK_U32 strips = 0;
                if (mixer->GetMaxChannelStripCount(mixerRef, &strips) != MIRVASDK_Success || strips != 8)
                    ++failed;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failed.load(), 0);
    for (int i = 0; i < 2000 && host.transport.playStateQueries.load() < 40; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(host.transport.playStateQueries.load(), 40);

    // The plug-in's threads never end: unloading ends its process with them.
    plugin->Disconnect();
    plugin->Unload();
    EXPECT_FALSE(plugin->IsBridgeRunning());
    const int after = host.transport.playStateQueries.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(host.transport.playStateQueries.load(), after);
}

} // namespace

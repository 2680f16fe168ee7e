#include "HostTestSupport.h"

#include <zorcontrolsurfacehost/ControlSurfaceHostBase.h>
#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace csh = zorcontrolsurfacehost;
using namespace hosttest;

namespace {

// A kit plug-in looks the host suites up again on use until the host has published them, and a
// device thread may do that while the host thread does. The suites arrive in the middle.
TEST(KitHostSuites, LookedUpFromSeveralThreadsWhileTheHostPublishesThem)
{
    BindRecordingBroker();
    csh::ControlSurfacePluginPtr plugin(new csh::ControlSurfacePlugin(U(FixturePath("kit_sample"))));
    ASSERT_TRUE(plugin->Load(5));
    const zorcore::UString expected = plugin->GetPluginDisplayString();
    ASSERT_FALSE(expected.empty());

    std::atomic<bool> go{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < 300; ++i)
                if (plugin->GetPluginDisplayString() != expected)
                    ++wrong;
        });
    go = true;
    csh::ControlSurfaceHostBase::RegisterSuite();
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(wrong.load(), 0);
    plugin.reset();
}

} // namespace

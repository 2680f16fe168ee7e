#include "HostTestSupport.h"

#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace csh = zorcontrolsurfacehost;
using namespace hosttest;

namespace {

// Plug-in objects are shared with the application, whose threads may copy and drop pointers
// to them; the count must stay exact so that the last drop unloads once.
TEST(PluginReferenceCount, ConcurrentCopiesAndDropsUnloadExactlyOnce)
{
    BindRecordingBroker();
    csh::ControlSurfacePluginPtr plugin(new csh::ControlSurfacePlugin(U(FixturePath("good"))));
    ASSERT_TRUE(plugin->Load(1));
    ClearLog();

    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([copy = plugin] {
            for (int i = 0; i < 20000; ++i) {
                csh::ControlSurfacePluginPtr another = copy;
                another.reset();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(plugin->ReferenceCount(), 1);
    EXPECT_TRUE(Log().empty());
    plugin.reset();
    EXPECT_EQ(CountLines("good DeleteInstance"), 1u);
    EXPECT_EQ(CountLines("good Shutdown"), 1u);
}

} // namespace

#include "HostTestSupport.h"

#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace csh = zorcontrolsurfacehost;
using namespace hosttest;

namespace {

// Plug-in objects are shared with the application, whose threads may copy and drop pointers
// to them; the count must stay exact so that the last drop unloads once.
// A count that is not atomic loses updates here only when two threads really interleave,
// which many cores make likely and one or two cores make rare: the count checks below catch
// it on a large machine, and ThreadSanitizer (this test is labelled "threads", so the tsan
// run includes it) reports the unsynchronised count on any machine. That is its real guard.
TEST(PluginReferenceCount, ConcurrentCopiesAndDropsUnloadExactlyOnce)
{
    BindRecordingBroker();
    csh::ControlSurfacePluginPtr plugin(new csh::ControlSurfacePlugin(U(FixturePath("good"))));
    ASSERT_TRUE(plugin->Load(1));
    ClearLog();

    // All threads start together, so that they overlap as much as the machine allows.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([copy = plugin, &go] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < 20000; ++i) {
                csh::ControlSurfacePluginPtr another = copy;
                another.reset();
            }
        });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(plugin->ReferenceCount(), 1);
    EXPECT_TRUE(Log().empty());
    plugin.reset();
    EXPECT_EQ(CountLines("good DeleteInstance"), 1u);
    EXPECT_EQ(CountLines("good Shutdown"), 1u);
}

} // namespace

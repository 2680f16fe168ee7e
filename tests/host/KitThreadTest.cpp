#include "HostTestSupport.h"

#include <zorcontrolsurfacehost/ControlSurfaceHostBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>
#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace csh = zorcontrolsurfacehost;
using namespace hosttest;

namespace {

// A kit plug-in looks the host suites up again on use until the host has published them, and a
// device thread may do that while the host thread does. The suites arrive in the middle: every
// thread must come to see them, and none may see anything but the two answers.
TEST(KitHostSuites, LookedUpFromSeveralThreadsWhileTheHostPublishesThem)
{
    BindRecordingBroker();
    csh::ControlSurfacePluginPtr plugin(new csh::ControlSurfacePlugin(U(FixturePath("kit_sample"))));
    ASSERT_TRUE(plugin->Load(5));
    plugin->SetSettings(u"host?");
    const zorcore::UString found = u"host suites found";
    const zorcore::UString missing = u"no host suites";
    ASSERT_EQ(plugin->GetSettings(), missing); // looked up once already, before publication

    std::atomic<bool> go{false};
    std::atomic<bool> published{false};
    std::atomic<int> sawFound{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            // Until publication, then at most 200 asks more.
            for (int after = 0; after < 200; after += published.load() ? 1 : 0) {
                const zorcore::UString answer = plugin->GetSettings();
                if (answer == found) {
                    ++sawFound;
                    return;
                }
                if (answer != missing)
                    ++wrong;
            }
        });
    go = true;
    csh::ControlSurfaceHostBase::RegisterSuite();
    csh::ControlSurfaceHostTransportBase::RegisterSuite();
    published = true;
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(sawFound.load(), 4);
    EXPECT_EQ(plugin->GetSettings(), found);
    plugin.reset();
}

} // namespace

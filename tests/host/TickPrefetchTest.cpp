// A tick that asks the host the same queries each time: through the bridge their answers come
// with the tick, and the plug-in is told exactly what it would be told in process. Answers are
// taken as each tick is sent (the host's state changed in between is seen), a query asked with
// other arguments or in another order crosses, and so does every query after a call that
// changes something.

#include "HostTestSupport.h"

#include <zorcontrolsurfacehost/ControlSurfaceHostBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>
#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

namespace csh = zorcontrolsurfacehost;
using namespace hosttest;

namespace {

// The state the probe asks about, set by the test between ticks; ShuttleStop changes it.
class StateTransport : public csh::ControlSurfaceHostTransportBase {
public:
    MIRVASDK_Result GetPlayState(MIRVASDK_U8* outState) const override
    {
        *outState = play;
        return MIRVASDK_Success;
    }
    MIRVASDK_Result GetRecordState(MIRVASDK_U8* outState) const override
    {
        *outState = record;
        return MIRVASDK_Success;
    }
    MIRVASDK_Result GetTimeDisplayString(MIRVASDK_U32* ioKind, MIRVASDK_U32, zorcore::UString& outText) const override
    {
        ++timeQueries;
        *ioKind += 10;
        outText = zorcore::UTF8to16(std::to_string(time));
        return MIRVASDK_Success;
    }
    MIRVASDK_Result ShuttleStop() override
    {
        record = 7;
        return MIRVASDK_Success;
    }
    MIRVASDK_Result JogDial(MIRVASDK_F32 value1, MIRVASDK_F32 value2, MIRVASDK_U8) override
    {
        reports.push_back({static_cast<int>(value1), static_cast<int>(value2)});
        return MIRVASDK_Success;
    }
    MIRVASDK_U8 play = 0, record = 0;
    int time = 0;
    mutable int timeQueries = 0;
    std::vector<std::array<int, 2>> reports;
};

class StateHost : public csh::ControlSurfaceHostBase {
public:
    StateHost() : csh::ControlSurfaceHostBase(false) {}
    MIRVASDK_Result GetTransportRef(MIRVASDK_ControlSurfaceHostTransport** out) override
    {
        *out = transport.GetControlSurfaceHostTransportRef();
        return MIRVASDK_Success;
    }
    StateTransport transport;
};

struct Step {
    MIRVASDK_U8 play, record;
    int time;
    std::array<int, 2> report; // play * 10000 + record * 100 + kind, time
    const char* what;
};

// Each tick's state and what the probe must report, in process and bridged alike.
const Step kSteps[] = {
    {1, 1, 5, {10111, 5}, "first tick: every query crosses"},
    {1, 4, 6, {10411, 6}, "same queries, new state: answers taken as the tick is sent"},
    {1, 4, 6, {10411, 6}, "same again"},
    {3, 2, 9, {30203, 0}, "fewer queries than last time"},
    {1, 2, 9, {10211, 9}, "more queries than last time"},
    {0, 5, 3, {510, 3}, "the time display asked with another kind"},
    {2, 3, 8, {20712, 8}, "a call that changes the record state before it is asked"},
    {1, 1, 5, {10111, 5}, "back to the first sequence"},
};

struct Outcome {
    std::vector<std::array<int, 2>> reports;
    std::vector<int> timeQueries; // per tick
};

class TickPrefetchTest : public ::testing::Test {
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
        csh::ControlSurfacePluginPtr plugin(new csh::ControlSurfacePlugin(U(FixturePath("prefetch_probe"))));
        plugin->SetRunsInOwnProcess(ownProcess);
        EXPECT_TRUE(plugin->Load(7)) << plugin->GetLoadError();
        StateHost host;
        MIRVASDK_ControlSurface* surface = plugin->Connect(host.GetControlSurfaceHostRef());
        EXPECT_NE(surface, nullptr);
        if (surface) {
            const MIRVASDK_ControlSurfaceSuite1* suite = plugin->GetControlSurfaceSuite();
            for (const Step& step : kSteps) {
                host.transport.play = step.play;
                host.transport.record = step.record;
                host.transport.time = step.time;
                const int before = host.transport.timeQueries;
                EXPECT_EQ(suite->OnUpdateTimer(surface), MIRVASDK_Success) << step.what;
                outcome.timeQueries.push_back(host.transport.timeQueries - before);
                // Apart, as the timer makes them.
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        }
        outcome.reports = host.transport.reports;
        plugin->Disconnect();
        plugin->Unload();
        return outcome;
    }
};

TEST_F(TickPrefetchTest, RepeatedQueriesAreAnsweredWithTheTickAsTheyWouldBeOneByOne)
{
    for (const bool ownProcess : {false, true}) {
        SCOPED_TRACE(ownProcess ? "in a process of its own" : "in process");
        const Outcome outcome = Run(ownProcess);
        ASSERT_EQ(outcome.reports.size(), std::size(kSteps));
        for (std::size_t i = 0; i < std::size(kSteps); ++i)
            EXPECT_EQ(outcome.reports[i], kSteps[i].report) << kSteps[i].what;
        // The tick that asks no time display: in process nobody asks it; through the bridge it
        // was answered in advance, as the tick before asked it.
        EXPECT_EQ(outcome.timeQueries[3], ownProcess ? 1 : 0);
    }
}

} // namespace

// The same probe plug-in and host, in process and in a process of its own: every entry the
// probe tries gives the same result and leaves the same out-values, and every call the probe
// makes back into the host runs on the calling thread, inside the call.

#include "HostTestSupport.h"

#include <zorcontrolsurfacehost/ControlSurfaceHostBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostCommandBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostMixerBase.h>
#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>
#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>
#include <zorcontrolsurfacehost/PluginTransportWrapper.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace csh = zorcontrolsurfacehost;
using namespace hosttest;

namespace {

// Where host calls are expected: on one thread, while it is inside a call into the plug-in.
struct CallPlace {
    std::thread::id thread = std::this_thread::get_id();
    std::atomic<bool> inside{false};
    std::atomic<int> calls{0};
    std::atomic<int> strays{0};
    void Note()
    {
        ++calls;
        if (std::this_thread::get_id() != thread || !inside.load())
            ++strays;
    }
};

class ProbeTransport : public csh::ControlSurfaceHostTransportBase {
public:
    explicit ProbeTransport(CallPlace& place) : place_(place) {}
    MIRVASDK_Result GetTimeDisplayString(MIRVASDK_U32* ioKind, MIRVASDK_U32, zorcore::UString& outText) const override
    {
        place_.Note();
        if (!ioKind)
            return MIRVASDK_BadParameter;
        *ioKind += 4;
        outText = u"00:00:01:00";
        return MIRVASDK_Success;
    }
    // Writes, then fails: the value written stays, as in process.
    MIRVASDK_Result GetPlayState(MIRVASDK_U8* outState) const override
    {
        place_.Note();
        *outState = 3;
        return MIRVASDK_BadParameter;
    }

private:
    CallPlace& place_;
};

class ProbeMixer : public csh::ControlSurfaceHostMixerBase {
public:
    explicit ProbeMixer(CallPlace& place) : place_(place) {}
    MIRVASDK_Result GetChannelMeterValues(MIRVASDK_U32 channelID, MIRVASDK_U32 count,
                                          MIRVASDK_F32* outValues) const override
    {
        place_.Note();
        if (channelID == 99) {
            outValues[0] = 42.0f; // half written, then failed
            return MIRVASDK_BadParameter;
        }
        if (count == 0)
            return outValues ? MIRVASDK_Success : MIRVASDK_Unimplemented;
        for (MIRVASDK_U32 i = 0; i < count; ++i)
            outValues[i] = static_cast<MIRVASDK_F32>(i);
        return MIRVASDK_Success;
    }

private:
    CallPlace& place_;
};

class ProbeCommand : public csh::ControlSurfaceHostCommandBase {
public:
    explicit ProbeCommand(CallPlace& place) : place_(place) {}
    MIRVASDK_Result Navigate(MIRVASDK_U8 kind, MIRVASDK_I32 dx, MIRVASDK_I32 dy, MIRVASDK_U8) override
    {
        place_.Note();
        reports.push_back({kind, dx, dy});
        return MIRVASDK_Success;
    }
    std::vector<std::array<MIRVASDK_I32, 3>> reports;

private:
    CallPlace& place_;
};

class ProbeHost : public csh::ControlSurfaceHostBase {
public:
    ProbeHost() : csh::ControlSurfaceHostBase(false), transport(place), mixer(place), command(place) {}
    MIRVASDK_Result GetTransportRef(MIRVASDK_ControlSurfaceHostTransport** out) override
    {
        place.Note();
        *out = transport.GetControlSurfaceHostTransportRef();
        return MIRVASDK_Success;
    }
    MIRVASDK_Result GetMixerRef(MIRVASDK_ControlSurfaceHostMixer** out) override
    {
        place.Note();
        *out = mixer.GetControlSurfaceHostMixerRef();
        return MIRVASDK_Success;
    }
    MIRVASDK_Result GetCommandRef(MIRVASDK_ControlSurfaceHostCommand** out) override
    {
        place.Note();
        *out = command.GetControlSurfaceHostCommandRef();
        return MIRVASDK_Success;
    }
    // Clears the plug-in's reference and fails.
    MIRVASDK_Result GetMarkerRef(MIRVASDK_ControlSurfaceHostMarker** out) override
    {
        place.Note();
        *out = nullptr;
        return MIRVASDK_Unimplemented;
    }
    CallPlace place;
    ProbeTransport transport;
    ProbeMixer mixer;
    ProbeCommand command;
};

struct Outcome {
    MIRVASDK_Result tick = 0;
    std::vector<MIRVASDK_Result> setters;
    std::vector<std::array<MIRVASDK_I32, 3>> reports;
    int hostCalls = 0;
    int strays = 0;
};

class BridgeParityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BindRecordingBroker();
        csh::ControlSurfaceHostBase::RegisterSuite();
        csh::ControlSurfaceHostTransportBase::RegisterSuite();
        csh::ControlSurfaceHostMixerBase::RegisterSuite();
        csh::ControlSurfaceHostCommandBase::RegisterSuite();
    }

    static Outcome Run(bool ownProcess)
    {
        Outcome outcome;
        csh::ControlSurfacePluginPtr plugin(new csh::ControlSurfacePlugin(U(FixturePath("abi_probe"))));
        plugin->SetRunsInOwnProcess(ownProcess);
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

        // Three ticks apart, as the timer makes them: through the bridge the later ones get the
        // queries the first one asked in one message, answered the same.
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            host.place.inside = true;
            outcome.tick = suite->OnUpdateTimer(surface);
            host.place.inside = false;
        }
        host.place.inside = true;
        outcome.setters = {transport.SetPlayState(true), transport.SetPlayState(false), transport.SetStopState(true),
                           transport.SetTimeDisplay(7, u"00:00:01:00"), transport.SetTimeDisplay(1, u"00:00:01:00")};
        host.place.inside = false;
        outcome.reports = host.command.reports;
        outcome.hostCalls = host.place.calls.load();
        outcome.strays = host.place.strays.load();
        plugin->Disconnect();
        plugin->Unload();
        return outcome;
    }
};

TEST_F(BridgeParityTest, EveryEntryTheProbeTriesAnswersAsInProcess)
{
    const Outcome inProcess = Run(false);
    const Outcome bridged = Run(true);

    // In process, as the probe and the host above make it.
    EXPECT_EQ(inProcess.tick, 0x5469636B);
    EXPECT_EQ(inProcess.setters, (std::vector<MIRVASDK_Result>{MIRVASDK_BadParameter, MIRVASDK_Success,
                                                               MIRVASDK_BadParameter, MIRVASDK_BadParameter,
                                                               MIRVASDK_Success}));
    using R = std::array<MIRVASDK_I32, 3>;
    const std::vector<R> expected = {
        R{1, MIRVASDK_BadParameter, 0},         // null ioKind reaches the application as null
        R{2, MIRVASDK_Success, 9},              // ioKind read and written back
        R{3, MIRVASDK_BadParameter, 3},         // a failed query leaves what the application wrote
        R{4, MIRVASDK_Unimplemented, 1},        // a reference written as null is null
        R{5, MIRVASDK_Success, 1},              //
        R{6, MIRVASDK_Success, 1999 * 10000 - 1}, // all 2000 meters filled, not one past
        R{7, MIRVASDK_Unimplemented, 0},        // a count of 0 without an array: null
        R{8, MIRVASDK_Success, 0},              // a count of 0 with an array: an array
        R{9, MIRVASDK_BadParameter, 4207},      // a failed call leaves the caller's values but those written
    };
    std::vector<R> thrice;
    for (int i = 0; i < 3; ++i)
        thrice.insert(thrice.end(), expected.begin(), expected.end());
    EXPECT_EQ(inProcess.reports, thrice);
    EXPECT_EQ(inProcess.strays, 0);

    // In a process of its own: the same, call for call.
    EXPECT_EQ(bridged.tick, inProcess.tick);
    EXPECT_EQ(bridged.setters, inProcess.setters);
    EXPECT_EQ(bridged.reports, inProcess.reports);
    // A tick's run of queries that repeats goes out as one message: the application may be
    // asked again what the probe did not ask that time (at most one tick's run), never less.
    EXPECT_GE(bridged.hostCalls, inProcess.hostCalls);
    EXPECT_LE(bridged.hostCalls, inProcess.hostCalls + inProcess.hostCalls / 3);
    EXPECT_EQ(bridged.strays, 0);
}

} // namespace

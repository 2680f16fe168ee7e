#include <zorcontrolsurfacehost/ControlSurfaceHostTransportBase.h>
#include <zorcontrolsurfacehost/StringSuite.h>
#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <mirvasdk/MIRVASDK.h>
#include <pkbroker/PKBroker.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace csh = zorcontrolsurfacehost;

namespace {

class Transport : public csh::ControlSurfaceHostTransportBase {
public:
    MIRVASDK_Result Play() override
    {
        ++plays;
        return MIRVASDK_Success;
    }
    MIRVASDK_Result GetTimeDisplayString(MIRVASDK_U32* ioKind, MIRVASDK_U32, zorcore::UString& text) const override
    {
        text = *ioKind == 0 ? u"01:02:03:04" : u"0001.01.000";
        return MIRVASDK_Success;
    }
    unsigned plays = 0;
};

template <typename Table>
const Table* Acquire(const char* name)
{
    static bool published = [] {
        PKBroker_ResetGlobalList();
        csh::BindSuiteBroker(PKBroker_GetBasicSuite());
        csh::RegisterStringSuite();
        csh::ControlSurfaceHostTransportBase::RegisterSuite();
        return true;
    }();
    (void)published;
    const void* table = nullptr;
    if (csh::GetSuitesSuite()->AcquireSuite(nullptr, name, 1, 1, &table) != PK_Success)
        std::abort();
    return static_cast<const Table*>(table);
}

// The application's override called directly, through the base class: the floor.
void BM_DirectVirtualPlay(benchmark::State& state)
{
    Transport transport;
    csh::ControlSurfaceHostTransportBase* base = &transport;
    for (auto _ : state) {
        benchmark::DoNotOptimize(base); // keeps the call virtual
        benchmark::DoNotOptimize(base->Play());
    }
}
BENCHMARK(BM_DirectVirtualPlay);

// A plug-in pressing Play: through the published table and the reference.
void BM_SuitePlay(benchmark::State& state)
{
    const auto* suite = Acquire<MIRVASDK_ControlSurfaceHostTransportSuite1>(kMIRVASDK_ControlSurfaceHostTransportSuite);
    Transport transport;
    MIRVASDK_ControlSurfaceHostTransport* ref = transport.GetControlSurfaceHostTransportRef();
    for (auto _ : state) {
        benchmark::DoNotOptimize(suite);
        benchmark::DoNotOptimize(suite->Play(ref));
    }
}
BENCHMARK(BM_SuitePlay);

// The time display as a plug-in reads it: the host registers the text, the plug-in copies
// it out and disposes the handle.
void BM_GetTimeDisplayStringRoundTrip(benchmark::State& state)
{
    const auto* suite = Acquire<MIRVASDK_ControlSurfaceHostTransportSuite1>(kMIRVASDK_ControlSurfaceHostTransportSuite);
    const auto* strings = Acquire<MIRVASDK_StringSuite1>(kMIRVASDK_StringSuite);
    Transport transport;
    MIRVASDK_ControlSurfaceHostTransport* ref = transport.GetControlSurfaceHostTransportRef();
    MIRVASDK_U8 buffer[64];
    for (auto _ : state) {
        MIRVASDK_U32 kind = 0;
        MIRVASDK_String handle{};
        if (suite->GetTimeDisplayString(ref, &kind, 0, &handle) != MIRVASDK_Success)
            state.SkipWithError("GetTimeDisplayString failed");
        MIRVASDK_U32 length = sizeof buffer;
        strings->CopyToUTF8String(&handle, buffer, &length);
        strings->DisposeString(&handle);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_GetTimeDisplayStringRoundTrip);

} // namespace

BENCHMARK_MAIN();

// Saving and loading the button file of a large device: 1,000 buttons, all bound.
#include "../../tests/support/ScratchFolder.h"
#include "../../tests/support/UPath.h"

#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>

#include <zorcore/File.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace zorcontrolsurfacehost;

namespace {

// Used both as the number of records and as the factor for the items processed, so the reported
// rate is buttons per second, not files per second.
constexpr int kButtons = 1000;

// The button file in a scratch folder of its own.
zorcore::File ButtonFile(const zortest::ScratchFolder& scratch)
{
    // There is no benchmark state here to report a failure through, so a missing folder ends the
    // process before anything is timed.
    if (!scratch.Made())
        std::abort();
    return zorcore::File(zortest::U(scratch / "buttons.xml"));
}

// Only the last field depends on bound: record 7 gets cmd.view.zoom&fit'7 or an empty string,
// while the other three fields are the same in both lists.
ControlSurfaceUserButtons Buttons(bool bound)
{
    std::vector<ControlSurfaceUserButtonAssignment> records;
    records.reserve(kButtons);
    for (int i = 0; i < kButtons; ++i) {
        const auto n = zorcore::UTF8to16(std::to_string(i));
        records.push_back({u"button." + n, u"User Button " + n + u" \u00E9", u"data",
                           bound ? u"cmd.view.zoom&fit'" + n : u""});
    }
    return ControlSurfaceUserButtons(records);
}

void BM_SaveButtons(benchmark::State& state)
{
    const zortest::ScratchFolder scratch("zor-buttonbench");
    const auto file = ButtonFile(scratch);
    const auto buttons = Buttons(true);
    for (auto _ : state)
        buttons.Save(file);
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_SaveButtons)->Unit(benchmark::kMicrosecond);

void BM_LoadButtons(benchmark::State& state)
{
    const zortest::ScratchFolder scratch("zor-buttonbench");
    const auto file = ButtonFile(scratch);
    // Written once before the loop, so that only loading is timed.
    Buttons(true).Save(file);
    const auto unbound = Buttons(false);
    for (auto _ : state) {
        // Each pass starts from a fresh unbound copy; reusing one object would make later passes
        // load over bindings already set. The copy is part of the measured time.
        auto buttons = unbound;
        if (!buttons.Load(file))
            state.SkipWithError("Load failed");
        benchmark::DoNotOptimize(buttons);
    }
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_LoadButtons)->Unit(benchmark::kMicrosecond);

void BM_SaveThenLoadButtons(benchmark::State& state)
{
    const zortest::ScratchFolder scratch("zor-buttonbench");
    const auto file = ButtonFile(scratch);
    const auto bound = Buttons(true);
    const auto unbound = Buttons(false);
    for (auto _ : state) {
        bound.Save(file);
        auto buttons = unbound;
        if (!buttons.Load(file))
            state.SkipWithError("Load failed");
        benchmark::DoNotOptimize(buttons);
    }
    // A pass saves and loads the list but counts its buttons once, so the rate is for full round
    // trips.
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_SaveThenLoadButtons)->Unit(benchmark::kMicrosecond);

} // namespace

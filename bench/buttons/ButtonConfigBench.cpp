// Saving and loading the button file of a large device: 1,000 buttons, all bound.
#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>

#include <zorcore/File.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace zorcontrolsurfacehost;

namespace {

constexpr int kButtons = 1000;

struct Scratch {
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zor-buttonbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        dir = pattern;
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    zorcore::File FileNamed(const std::string& name) const { return zorcore::File(zorcore::UTF8to16((dir / name).string())); }
    std::filesystem::path dir;
};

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
    const Scratch scratch;
    const auto file = scratch.FileNamed("buttons.xml");
    const auto buttons = Buttons(true);
    for (auto _ : state)
        buttons.Save(file);
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_SaveButtons)->Unit(benchmark::kMicrosecond);

void BM_LoadButtons(benchmark::State& state)
{
    const Scratch scratch;
    const auto file = scratch.FileNamed("buttons.xml");
    Buttons(true).Save(file);
    const auto unbound = Buttons(false);
    for (auto _ : state) {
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
    const Scratch scratch;
    const auto file = scratch.FileNamed("buttons.xml");
    const auto bound = Buttons(true);
    const auto unbound = Buttons(false);
    for (auto _ : state) {
        bound.Save(file);
        auto buttons = unbound;
        if (!buttons.Load(file))
            state.SkipWithError("Load failed");
        benchmark::DoNotOptimize(buttons);
    }
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_SaveThenLoadButtons)->Unit(benchmark::kMicrosecond);

} // namespace

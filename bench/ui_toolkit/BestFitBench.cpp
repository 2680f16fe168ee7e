// Best-fit width of a tree column over 10,000 distinct row texts, measured the way the panels
// do it: the header row asks its best-fit callback, which creates font 0 at size 11 through the
// tree's draw supplier and measures every row's text. "First" measures texts never seen
// before (new ones each iteration); "Repeated" measures the same texts again (cached widths).
#include "../../tests/support/ScratchFolder.h"

#include <zorui/OS_Window.h>
#include <zorui/UI_MultiColumnTree.h>

#include <quillo/Supplier.h>

#include <zorcore/UString.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

constexpr int kRows = 10000;

// Removed at exit.
const zortest::ScratchFolder kCache("zorui-bench");
[[maybe_unused]] const bool kCacheRedirected = kCache.Made() && setenv("XDG_CACHE_HOME", kCache.Path().c_str(), 1) == 0;

struct Fixture {
    zorcore::RefPtr<zorui::OS_Window> window{new zorui::OS_Window(u"Bench")};
    zorcore::RefPtr<zorui::UI_MultiColumnTree> tree{new zorui::UI_MultiColumnTree};
    zorcore::RefPtr<zorui::UI_MultiColumnTreeHeaderRow> header;
    std::map<zorui::UI_MultiColumnTreeRow*, zorcore::UString> texts;
    std::uint32_t column = 0;

    Fixture()
    {
        window->UI_SetDrawSupplier(&Quillo::Supplier::Default());
        window->UI_AppendChild(tree);
        header = new zorui::UI_MultiColumnTreeHeaderRow(tree.get());
        column = header->AppendColumn(u"Command", 0);
        {
            zorui::UI_MultiColumnTree::ScDeferLayoutForOpenAndCloseRow scope(tree);
            for (int i = 0; i < kRows; ++i)
                texts[tree->CreateAndAppendRow(nullptr, true).get()] = {};
        }
        header->SetColumnBestFitWidthCallback(zorui::MakeUI_Callback<float(std::uint32_t)>([this](std::uint32_t) {
            const Quillo::SupplierInterface* supplier = tree->UI_GetDrawSupplier();
            const Quillo::Font font = supplier->CreateFont(supplier->GetFontName(0), u"", 11.0f);
            float best = 0.0f;
            for (const auto& [row, text] : texts)
                best = std::max(best, std::trunc(supplier->GetStringWidth(font, text)) + 6.0f + 1.0f);
            return best;
        }));
    }

    void Fill(int generation)
    {
        int i = 0;
        for (auto& [row, text] : texts)
            text = zorcore::UTF8to16("Command " + std::to_string(generation) + "/" + std::to_string(i++) +
                                     " of the sequence");
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_BestFitFirst(benchmark::State& state)
{
    Fixture& f = Shared();
    static int generation = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        f.Fill(++generation);
        state.ResumeTiming();
        benchmark::DoNotOptimize(f.header->GetColumnBestFitWidth(f.column));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BestFitFirst)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BestFitRepeated(benchmark::State& state)
{
    Fixture& f = Shared();
    f.Fill(0);
    benchmark::DoNotOptimize(f.header->GetColumnBestFitWidth(f.column));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.header->GetColumnBestFitWidth(f.column));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BestFitRepeated)->Unit(benchmark::kMillisecond);

} // namespace

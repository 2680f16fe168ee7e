// The device list editor with many devices: opening it (folder walk, one row per active
// device) and drawing it. Modules are known from the settings cache and never loaded, so the
// rows show cached names, as they do for modules that fail to load. Sizes stop at 10,000: a
// folder of 100,000 module files takes longer to make than everything measured here (the
// registry's own benchmarks go to 100,000 modules over one shared folder). Drawing shows the
// visible rows only, so it does not grow; the growth exponents are printed after the table.
#include "../GrowthReporter.h"
#include "../RegistryScratch.h"

#include <zorcontrolsurfacehost/ControlSurfaceListEditor.h>
#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <zorui/OS_Window.h>

#include <quillo/Context.h>
#include <quillo/ImageSurface.h>
#include <quillo/Supplier.h>

#include <benchmark/benchmark.h>

#include <string>

namespace csh = zorcontrolsurfacehost;

namespace {

void BM_OpenEditor(benchmark::State& state)
{
    RegistryScratch scratch(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        zorcore::RefPtr<csh::ControlSurfaceListEditor> editor(
            new csh::ControlSurfaceListEditor(&Quillo::Supplier::Default(), {}));
        benchmark::DoNotOptimize(editor.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenEditor)->Arg(3)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DrawEditor(benchmark::State& state)
{
    RegistryScratch scratch(static_cast<int>(state.range(0)));
    zorcore::RefPtr<csh::ControlSurfaceListEditor> editor(
        new csh::ControlSurfaceListEditor(&Quillo::Supplier::Default(), {}));
    zorcore::RefPtr<zorui::OS_Window> window(new zorui::OS_Window(u"Control Surfaces"));
    window->UI_SetDrawSupplier(&Quillo::Supplier::Default());
    window->UI_SetLocalRect({0, 0, 377, 189});
    window->UI_AppendChild(editor);
    Quillo::ImageSurface surface(377, 189);
    for (auto _ : state) {
        Quillo::Context context(surface, Quillo::Supplier::Default());
        window->Draw(context);
    }
}
BENCHMARK(BM_DrawEditor)->Arg(3)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return zorbench::RunWithGrowthReport(argc, argv);
}

// The device list editor with many devices: opening it (folder walk, one row per active
// device) and drawing it. Modules are known from the settings cache and never loaded, so the
// rows show cached names, as they do for modules that fail to load. Sizes stop at 10,000: a
// folder of 100,000 module files takes longer to make than everything measured here (the
// registry's own benchmarks go to 100,000 modules over one shared folder). Drawing shows the
// visible rows only, so it does not grow; the growth exponents are printed after the table.
#include "../GrowthReporter.h"

#include <zorcontrolsurfacehost/ControlSurfaceListEditor.h>
#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <zorui/OS_Window.h>

#include <quillo/Context.h>
#include <quillo/ImageSurface.h>
#include <quillo/Supplier.h>

#include <pkbroker/PKBroker.h>

#include <zorcore/Dir.h>
#include <zorcore/PropList.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;
namespace csh = zorcontrolsurfacehost;

namespace {

// A plug-in folder of `count` cached modules, all active, under a scratch preferences folder.
class Scratch {
public:
    explicit Scratch(int count)
    {
        // Fontconfig's cache stays out of the home folder.
        std::random_device random;
        root_ = fs::temp_directory_path() / ("zorconfig-bench-" + std::to_string(random()));
        fs::create_directories(root_ / "plugins");
        fs::create_directories(root_ / "prefs" / "ControlSurface");
        fs::create_directories(root_ / "cache");
        setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
        zorcore::Dir::SetPrefDirOverride(zorcore::UTF8to16((root_ / "prefs").string()));

        zorcore::PropList settings;
        settings.SetUInt32("SettingsVersion", 1);
        zorcore::PropList* cache = settings.CreateList("PluginList");
        zorcore::PropList* ids = settings.CreateList("ActivePluginIDs");
        for (int i = 0; i < count; ++i) {
            const std::string name = "surface" + std::to_string(1000 + i);
            const fs::path path = root_ / "plugins" / (name + ".mcsrf");
            std::ofstream(path).close();
            zorcore::PropList* entry = cache->CreateList(path.string());
            entry->SetUString("ID", zorcore::UTF8to16("com.example." + name));
            entry->SetUString("Name", zorcore::UTF8to16("Example control surface with a long name " + name));
            ids->SetUString("PluginID" + std::to_string(i), zorcore::UTF8to16("com.example." + name));
        }
        zorcore::SavePropList(settings, zorcore::File(zorcore::UTF8to16(
                                            (root_ / "prefs" / "ControlSurface" / "ControlSurfaceSettings.xml").string())));

        registry_.Initialize(1, PKBroker_GetBasicSuite(), zorcore::Dir(zorcore::UTF8to16((root_ / "plugins").string())),
                             [](const csh::ControlSurfacePluginHost::PluginList&) {});
        registry_.LoadSettings();
    }
    ~Scratch()
    {
        registry_.Terminate();
        zorcore::Dir::SetPrefDirOverride(zorcore::UString());
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

private:
    csh::ControlSurfacePluginHost& registry_ = csh::ControlSurfacePluginHost::GetInstance();
    fs::path root_;
};

void BM_OpenEditor(benchmark::State& state)
{
    Scratch scratch(static_cast<int>(state.range(0)));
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
    Scratch scratch(static_cast<int>(state.range(0)));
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

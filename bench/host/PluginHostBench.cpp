// Registry costs that grow with the plug-in folder and the settings file, up to 100,000
// modules: the walk over cached modules, a start-up's LoadSettings with every module active,
// replacing a long active list, writing the settings file, and loading and unloading real
// modules that are already mapped. The growth exponent between the last two sizes is printed
// after the table.
//
// The many-module folders hold empty files known from the settings cache: the walk never
// opens them, and activating one is a load that fails at the loader, as a module does whose
// file is damaged. Real modules are copies of the authoring kit's sample plug-in.
#include "../GrowthReporter.h"
#include "../../tests/support/ScratchFolder.h"
#include "../../tests/host/ControlSurfacePluginHostTestAccess.h"
#include "../../tests/support/UPath.h"

#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>
#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <zorcore/Dir.h>
#include <pkbroker/PKBroker.h>
#include <zorcore/PropList.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace fs = std::filesystem;
namespace csh = zorcontrolsurfacehost;

namespace {

using Access = csh::ControlSurfacePluginHostTestAccess;

// A plug-in folder of `count` module files with a preferences folder beside it; made once per
// size and shared by the benchmarks of that size.
class Scratch {
public:
    explicit Scratch(int count) : count_(count)
    {
        if (!root_.Made())
            std::abort();
        root_.MakeFolder("plugins");
        root_.MakeFolder("prefs/ControlSurface");
        for (int i = 0; i < count; ++i)
            std::ofstream(ModulePath(i)).close();
    }

    static Scratch& ForSize(int count)
    {
        static std::map<int, std::unique_ptr<Scratch>> made;
        auto& scratch = made[count];
        if (!scratch)
            scratch = std::make_unique<Scratch>(count);
        zorcore::Dir::SetPrefDirOverride(zortest::U(scratch->root_ / "prefs"));
        return *scratch;
    }

    fs::path Plugins() const { return root_ / "plugins"; }
    fs::path ModulePath(int i) const { return Plugins() / ("module" + std::to_string(100000 + i) + ".mcsrf"); }
    static std::string ID(int i) { return "com.example.module" + std::to_string(100000 + i); }

    // Every module in the cache; the first `active` of them active, with settings.
    void WriteSettings(int active) const
    {
        zorcore::PropList settings;
        settings.SetUInt32("SettingsVersion", 1);
        zorcore::PropList* cache = settings.CreateList("PluginList");
        zorcore::PropList* ids = settings.CreateList("ActivePluginIDs");
        zorcore::PropList* perPlugin = settings.CreateList("PluginSettingsList");
        for (int i = 0; i < count_; ++i) {
            zorcore::PropList* entry = cache->CreateList(ModulePath(i).string());
            entry->SetUString("ID", zorcore::UTF8to16(ID(i)));
            entry->SetUString("Name", zorcore::UTF8to16("Module " + std::to_string(i)));
            if (i < active) {
                ids->SetUString("PluginID" + std::to_string(i), zorcore::UTF8to16(ID(i)));
                perPlugin->CreateList(ID(i))->SetUString("PluginSettings", u"cG9ydD05MDAwO2xlZD1vbg==");
            }
        }
        zorcore::SavePropList(settings, zorcore::File(zortest::U(root_ / "prefs" / "ControlSurface" / "ControlSurfaceSettings.xml")));
    }

private:
    int count_;
    const zortest::ScratchFolder root_{"zorhost-bench"};
};

Access::Owned MakeHost(const Scratch& scratch)
{
    auto host = Access::Make();
    host->Initialize(1, PKBroker_GetBasicSuite(), zorcore::Dir(zortest::U(scratch.Plugins())),
                     [](const csh::ControlSurfacePluginHost::PluginList&) {});
    return host;
}

void BM_EnumerateCachedWithoutLoading(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Scratch& scratch = Scratch::ForSize(count);
    scratch.WriteSettings(0);
    auto host = MakeHost(scratch);
    host->LoadSettings(); // fills the cache and the previous list the walk looks identifiers up in
    for (auto _ : state)
        host->EnumeratePlugins(false);
    state.SetItemsProcessed(state.iterations() * count);
    host->Terminate();
}
BENCHMARK(BM_EnumerateCachedWithoutLoading)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What an application's start pays: a fresh registry reads the file, walks the folder and
// activates every stored module (each load fails at the loader, as said above).
void BM_LoadSettingsAllActive(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Scratch& scratch = Scratch::ForSize(count);
    scratch.WriteSettings(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto host = MakeHost(scratch);
        state.ResumeTiming();
        host->LoadSettings();
        state.PauseTiming();
        if (host->GetActivePlugins().size() != static_cast<std::size_t>(count))
            state.SkipWithError("not every stored module was restored");
        host->Terminate();
        host.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadSettingsAllActive)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSettingsAllActive)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Replacing one long active list by another of as many other plug-ins.
void BM_SetActivePluginsSwap(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Scratch& scratch = Scratch::ForSize(count);
    scratch.WriteSettings(0);
    auto host = MakeHost(scratch);
    host->LoadSettings();
    const csh::ControlSurfacePluginHost::PluginList all(host->PluginBegin(), host->PluginEnd());
    const auto half = all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2);
    const csh::ControlSurfacePluginHost::PluginList first(all.begin(), half);
    const csh::ControlSurfacePluginHost::PluginList second(half, all.end());
    bool flip = false;
    for (auto _ : state) {
        host->SetActivePlugins(flip ? first : second);
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations() * count);
    host->Terminate();
}
BENCHMARK(BM_SetActivePluginsSwap)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SaveSettings(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Scratch& scratch = Scratch::ForSize(count);
    scratch.WriteSettings(count);
    auto host = MakeHost(scratch);
    host->LoadSettings();
    for (auto _ : state)
        host->SaveSettings();
    state.SetItemsProcessed(state.iterations() * count);
    host->Terminate();
}
BENCHMARK(BM_SaveSettings)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Load and unload real modules (copies of the authoring kit's sample, which keeps no log of
// its calls as the test fixtures do). The modules stay mapped
// after the first round, so this is the steady cost of the load sequence and the teardown;
// per module it should not depend on how many modules are mapped.
void BM_LoadAndUnloadModules(benchmark::State& state)
{
    const fs::path fixture = fs::path(ZOR_FIXTURE_DIRECTORY) / "kit_sample.mcsrf";
    if (!fs::exists(fixture)) {
        state.SkipWithError("fixture modules not built");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    Scratch scratch(0);
    zorcore::Dir::SetPrefDirOverride(zortest::U(scratch.Plugins().parent_path() / "prefs"));
    std::vector<csh::ControlSurfacePluginPtr> plugins;
    for (int i = 0; i < count; ++i) {
        const fs::path copy = scratch.Plugins() / ("real" + std::to_string(i) + ".mcsrf");
        fs::copy_file(fixture, copy);
        plugins.emplace_back(new csh::ControlSurfacePlugin(zortest::U(copy)));
    }
    auto host = MakeHost(scratch); // binds the broker and publishes the string suite
    for (const auto& plugin : plugins) { // maps every module before timing
        (void)plugin->Load(1);
        plugin->Unload();
    }
    for (auto _ : state) {
        for (const auto& plugin : plugins) {
            if (!plugin->Load(1))
                state.SkipWithError("load failed");
            plugin->Unload();
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    host->Terminate();
}
BENCHMARK(BM_LoadAndUnloadModules)->Arg(5)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return zorbench::RunWithGrowthReport(argc, argv);
}

// Settings-file sized property lists: 1,000 cached plug-ins, their settings and 100 active
// identifiers, as the settings store keeps them.
#include "../../tests/support/ScratchFolder.h"
#include "../../tests/support/UPath.h"

#include <zorcore/File.h>
#include <zorcore/PropList.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace zorcore;

namespace {

constexpr int kPlugins = 1000;
constexpr int kActive = 100;

std::string PluginPath(int i) { return "/usr/lib/editor/ControlSurfaces/Device" + std::to_string(i) + ".mcsrf"; }

// Builds the same tree on each call. PluginList is keyed by module path and PluginSettingsList by
// identifier, and the ID inside a PluginList entry links the two. The pointer plugins is still
// used after settings has gained a second list, so this relies on a list staying in place when a
// sibling is added.
PropList MakeSettings()
{
    PropList settings;
    settings.SetUInt32("SettingsVersion", 1);
    PropList* plugins = settings.CreateList("PluginList");
    PropList* pluginSettings = settings.CreateList("PluginSettingsList");
    for (int i = 0; i < kPlugins; ++i) {
        const UString id = u"com.example.controlsurface.device" + UTF8to16(std::to_string(i));
        PropList* entry = plugins->CreateList(PluginPath(i));
        entry->SetUString("ID", id);
        entry->SetUString("Name", u"Control Surface \u00e9 " + UTF8to16(std::to_string(i)));
        pluginSettings->CreateList(UTF16to8(id))->SetUString(
            "PluginSettings", u"cG9ydD05MDAwO2hvc3Q9MTI3LjAuMC4xO2Jhbms9MjtmbGlwPTA7bWV0ZXJzPTE=");
    }
    PropList* active = settings.CreateList("ActivePluginIDs");
    // The factor 7 spreads the active identifiers over the cached ones: the last is 99 * 7 = 693,
    // below kPlugins. With 1,000 plug-ins kActive can grow to 143 (142 * 7 = 994) before an
    // identifier names no cached plug-in.
    for (int i = 0; i < kActive; ++i)
        active->SetUString("PluginID" + std::to_string(i),
                           u"com.example.controlsurface.device" + UTF8to16(std::to_string(i * 7)));
    return settings;
}

void BM_WritePropListToString(benchmark::State& state)
{
    const PropList settings = MakeSettings();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = WritePropListToString(settings);
        // Summed from the real output, so the byte rate follows whatever the writer produces.
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WritePropListToString)->Unit(benchmark::kMillisecond);

void BM_SavePropList(benchmark::State& state)
{
    const PropList settings = MakeSettings();
    const zortest::ScratchFolder scratch("proplist-bench");
    // Checked before the loop, because both the saves and the file size taken afterwards need the
    // folder.
    if (!scratch.Made()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const File file(zortest::U(scratch / "ControlSurfaceSettings.xml"));
    for (auto _ : state)
        SavePropList(settings, file);
    // The size is read after the loop, when the file exists. Every pass writes the same settings,
    // so one size times the iterations gives the total.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(scratch / "ControlSurfaceSettings.xml")));
}
BENCHMARK(BM_SavePropList)->Unit(benchmark::kMillisecond);

void BM_ReadPropList(benchmark::State& state)
{
    // The reader's input is the writer's own output, made once outside the timed loop.
    const std::string text = WritePropListToString(MakeSettings());
    for (auto _ : state) {
        PropList list = ReadPropList(text.data(), text.size());
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadPropList)->Unit(benchmark::kMillisecond);

void BM_CopyPropList(benchmark::State& state)
{
    const PropList settings = MakeSettings();
    for (auto _ : state) {
        // The copy is destroyed at the end of each pass, so freeing the tree is timed along with
        // copying it.
        PropList copy = settings;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyPropList)->Unit(benchmark::kMicrosecond);

// Looking up every cached plug-in by path, as a folder walk does.
void BM_LookupEveryPlugin(benchmark::State& state)
{
    const PropList settings = MakeSettings();
    // Points into settings, which must therefore outlive the loop. MakeSettings always creates
    // this list.
    const PropList* plugins = settings.GetList("PluginList");
    std::vector<std::string> paths;
    // The paths are built beforehand to keep string formatting out of the lookup time.
    for (int i = 0; i < kPlugins; ++i)
        paths.push_back(PluginPath(i));
    for (auto _ : state) {
        std::size_t found = 0;
        UString id;
        for (const auto& path : paths)
            if (const PropList* entry = plugins->GetList(path))
                found += entry->GetUString("ID", id) ? 1 : 0;
        // found reaches kPlugins, as each path was used as a key in MakeSettings; passing it on
        // keeps the compiler from dropping the lookups.
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kPlugins);
}
BENCHMARK(BM_LookupEveryPlugin)->Unit(benchmark::kMicrosecond);

// Building a list key by key, so that insertion stays linear overall.
void BM_BuildLargeList(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i)
        keys.push_back("Key" + std::to_string(i));
    for (auto _ : state) {
        // A new list for each pass, since in a reused one the keys would already exist and later
        // passes would measure overwriting instead of insertion.
        PropList list;
        for (int i = 0; i < n; ++i)
            list.SetUInt32(keys[static_cast<std::size_t>(i)], static_cast<std::uint32_t>(i));
        benchmark::DoNotOptimize(list);
    }
    // Gives Complexity() the size to fit the times against, so growth worse than linear shows up
    // in the reported curve.
    state.SetComplexityN(n);
}
// With the library's default multiplier of 8, the sizes run are 1000, 4096, 32768 and 64000.
BENCHMARK(BM_BuildLargeList)->Range(1000, 64000)->Complexity()->Unit(benchmark::kMicrosecond);

} // namespace

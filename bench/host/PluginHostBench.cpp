// Registry costs that grow with the plug-in folder: the walk over cached modules, reading
// and writing the settings file, and loading and unloading real modules.
#include <zorcontrolsurfacehost/ControlSurfacePlugin.h>
#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <zorcore/Dir.h>
#include <pkbroker/PKBroker.h>
#include <zorcore/PropList.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace fs = std::filesystem;
namespace csh = zorcontrolsurfacehost;

namespace zorcontrolsurfacehost {
// A registry of its own per benchmark (the real one is a process-wide singleton).
struct ControlSurfacePluginHostTestAccess {
    struct Deleter {
        void operator()(ControlSurfacePluginHost* host) const { delete host; }
    };
    using Owned = std::unique_ptr<ControlSurfacePluginHost, Deleter>;
    static Owned Make() { return Owned(new ControlSurfacePluginHost()); }
};
} // namespace zorcontrolsurfacehost

namespace {

using Access = csh::ControlSurfacePluginHostTestAccess;

struct Scratch {
    Scratch()
    {
        std::random_device random;
        root = fs::temp_directory_path() / ("zorhost-bench-" + std::to_string(random()));
        fs::create_directories(root / "plugins");
        fs::create_directories(root / "prefs" / "ControlSurface");
        zorcore::Dir::SetPrefDirOverride(zorcore::UTF8to16((root / "prefs").string()));
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path Plugins() const { return root / "plugins"; }
    fs::path root;
};

// count module files, all in the cache; the first `active` of them active, with settings.
void WriteFolderAndSettings(const Scratch& scratch, int count, int active)
{
    zorcore::PropList settings;
    settings.SetUInt32("SettingsVersion", 1);
    zorcore::PropList* cache = settings.CreateList("PluginList");
    zorcore::PropList* ids = settings.CreateList("ActivePluginIDs");
    zorcore::PropList* perPlugin = settings.CreateList("PluginSettingsList");
    for (int i = 0; i < count; ++i) {
        const std::string name = "module" + std::to_string(100000 + i);
        const fs::path path = scratch.Plugins() / (name + ".mcsrf");
        std::ofstream(path).close(); // never opened: every module is known from the cache
        zorcore::PropList* entry = cache->CreateList(path.string());
        entry->SetUString("ID", zorcore::UTF8to16("com.example." + name));
        entry->SetUString("Name", zorcore::UTF8to16("Module " + name));
        if (i < active) {
            ids->SetUString("PluginID" + std::to_string(i), zorcore::UTF8to16("com.example." + name));
            perPlugin->CreateList("com.example." + name)->SetUString("PluginSettings", u"cG9ydD05MDAwO2xlZD1vbg==");
        }
    }
    zorcore::SavePropList(settings, zorcore::File(zorcore::UTF8to16(
                                        (scratch.root / "prefs" / "ControlSurface" / "ControlSurfaceSettings.xml").string())));
}

Access::Owned MakeHost(const Scratch& scratch)
{
    auto host = Access::Make();
    host->Initialize(1, PKBroker_GetBasicSuite(), zorcore::Dir(zorcore::UTF8to16(scratch.Plugins().string())),
                     [](const csh::ControlSurfacePluginHost::PluginList&) {});
    return host;
}

void BM_EnumerateCachedWithoutLoading(benchmark::State& state)
{
    Scratch scratch;
    const int count = static_cast<int>(state.range(0));
    WriteFolderAndSettings(scratch, count, 0);
    auto host = MakeHost(scratch);
    host->LoadSettings(); // fills the cache and the previous list the walk looks identifiers up in
    for (auto _ : state)
        host->EnumeratePlugins(false);
    state.SetItemsProcessed(state.iterations() * count);
    host->Terminate();
}
BENCHMARK(BM_EnumerateCachedWithoutLoading)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LoadSettings(benchmark::State& state)
{
    Scratch scratch;
    const int count = static_cast<int>(state.range(0));
    WriteFolderAndSettings(scratch, count, count / 10);
    auto host = MakeHost(scratch);
    host->LoadSettings();
    for (auto _ : state)
        host->LoadSettings();
    state.SetItemsProcessed(state.iterations() * count);
    host->Terminate();
}
BENCHMARK(BM_LoadSettings)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SaveSettings(benchmark::State& state)
{
    Scratch scratch;
    const int count = static_cast<int>(state.range(0));
    WriteFolderAndSettings(scratch, count, count / 10);
    auto host = MakeHost(scratch);
    host->LoadSettings();
    for (auto _ : state)
        host->SaveSettings();
    state.SetItemsProcessed(state.iterations() * count);
    host->Terminate();
}
BENCHMARK(BM_SaveSettings)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Load and unload real modules (copies of the well-behaved fixture). The modules stay mapped
// after the first round, so this is the steady cost of the load sequence and the teardown.
void BM_LoadAndUnloadModules(benchmark::State& state)
{
    const fs::path fixture = fs::path(ZOR_FIXTURE_DIRECTORY) / "good.mcsrf";
    if (!fs::exists(fixture)) {
        state.SkipWithError("fixture modules not built");
        return;
    }
    Scratch scratch;
    const int count = static_cast<int>(state.range(0));
    std::vector<csh::ControlSurfacePluginPtr> plugins;
    for (int i = 0; i < count; ++i) {
        const fs::path copy = scratch.Plugins() / ("real" + std::to_string(i) + ".mcsrf");
        fs::copy_file(fixture, copy);
        plugins.emplace_back(new csh::ControlSurfacePlugin(zorcore::UTF8to16(copy.string())));
    }
    auto host = MakeHost(scratch); // binds the broker and publishes the string suite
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
BENCHMARK(BM_LoadAndUnloadModules)->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace

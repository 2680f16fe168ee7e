#include "RegistryTestSupport.h"

#include <zorcontrolsurfacehost/SuiteBroker.h>

#include <zorcore/Dir.h>
#include <zorcore/Error.h>
#include <zorcore/SafeSave.h>

#include <boost/function.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace csh = zorcontrolsurfacehost;
using Access = csh::ControlSurfacePluginHostTestAccess;
using PluginList = csh::ControlSurfacePluginHost::PluginList;
using namespace hosttest;
namespace fs = std::filesystem;

namespace {

constexpr unsigned long kHostID = 77;

std::string Ids(const PluginList& plugins)
{
    std::string out;
    for (const auto& plugin : plugins)
        out += (out.empty() ? "" : ",") + zorcore::UTF16to8(plugin->GetPluginID());
    return out;
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zorcore::Dir::SetPrefDirOverride(U(prefs.path()));
        ClearLog();
        host = Access::Make();
    }

    void TearDown() override
    {
        if (initialized)
            host->Terminate();
        host.reset();
        zorcore::Dir::SetPrefDirOverride(zorcore::UString());
    }

    void Init()
    {
        host->Initialize(kHostID, RecordingBasicSuite(), zorcore::Dir(U(plugins.path())),
                         [this](const PluginList& active) {
                             Log().push_back("callback [" + Ids(active) + "]");
                             callbacks.push_back(active);
                             for (const auto& previous : lastActive)
                                 loadedAtCallback.push_back(previous->IsLoaded());
                             lastActive = active;
                         });
        initialized = true;
    }

    PluginList All() const { return PluginList(host->PluginBegin(), host->PluginEnd()); }

    csh::ControlSurfacePluginPtr ByID(const char* id) const { return Access::GetPluginForID(*host, U(id)); }

    std::string Path(const std::string& file) const { return (plugins.path() / file).string(); }

    // A cache entry as a folder walk would have written it.
    static void AddCacheEntry(zorcore::PropList& settings, const std::string& path, const char* id)
    {
        zorcore::PropList* cache = settings.GetList("PluginList");
        if (!cache)
            cache = settings.CreateList("PluginList");
        zorcore::PropList* entry = cache->CreateList(path);
        entry->SetUString("ID", U(id));
        entry->SetUString("Name", U((std::string("Name of ") + id).c_str()));
    }
    // Settings of version 1 with cache entries (path, identifier) and active identifiers
    // (position key, identifier), as an earlier run would have saved them.
    static zorcore::PropList StoredSettings(const std::vector<std::pair<std::string, const char*>>& cache,
                                            const std::vector<std::pair<const char*, const char*>>& active)
    {
        zorcore::PropList settings;
        settings.SetUInt32("SettingsVersion", 1);
        for (const auto& [path, id] : cache)
            AddCacheEntry(settings, path, id);
        zorcore::PropList* ids = settings.CreateList("ActivePluginIDs");
        for (const auto& [key, id] : active)
            ids->SetUString(key, U(id));
        return settings;
    }
    // The active identifiers the last save wrote: their position keys, and one of them.
    std::vector<std::string> SavedActiveKeys() const
    {
        const zorcore::PropList saved = ReadSettings(prefs.path());
        const zorcore::PropList* stored = saved.GetList("ActivePluginIDs");
        return stored ? stored->Keys() : std::vector<std::string>{};
    }
    zorcore::UString SavedActiveID(const char* key) const
    {
        const zorcore::PropList saved = ReadSettings(prefs.path());
        const zorcore::PropList* stored = saved.GetList("ActivePluginIDs");
        zorcore::UString id;
        if (stored)
            stored->GetUString(key, id);
        return id;
    }

    TempDir prefs;
    TempDir plugins;
    Access::Owned host;
    bool initialized = false;
    std::vector<PluginList> callbacks;
    PluginList lastActive;
    std::vector<bool> loadedAtCallback;
};

TEST_F(RegistryTest, InitializeBindsTheBrokerAndPublishesTheStringSuiteOnly)
{
    Init();
    EXPECT_EQ(host->GetHostID(), kHostID);
    EXPECT_EQ(csh::GetBasicSuite(), RecordingBasicSuite());
    EXPECT_NE(host->GetResourceManager(), nullptr);
    const void* table = nullptr;
    EXPECT_EQ(csh::GetSuitesSuite()->AcquireSuite(nullptr, kMIRVASDK_StringSuite, 1, 1, &table), PK_Success);
    csh::GetSuitesSuite()->ReleaseSuite(nullptr, kMIRVASDK_StringSuite, 1, 1);
    EXPECT_TRUE(Log().empty()) << "no walk, no load";
    EXPECT_EQ(host->PluginBegin(), host->PluginEnd());
}

TEST_F(RegistryTest, WalkWithoutLoadingListsOnlyCachedModules)
{
    plugins.AddModule("good", "alpha.mcsrf");
    Init();
    host->EnumeratePlugins(false);
    EXPECT_TRUE(All().empty());
    EXPECT_EQ(CountLines("EntryPoint"), 0u);
}

TEST_F(RegistryTest, WalkWithLoadingLoadsNewModulesAndCachesWhatTheyReport)
{
    plugins.AddModule("good", "alpha.mcsrf");
    plugins.AddModule("good", "beta.mcsrf");
    plugins.AddModule("good", "upper.MCSRF");
    plugins.AddModule("good", "other.so");
    fs::create_directories(plugins.path() / "sub");
    plugins.AddModule("good", "sub/inner.mcsrf");
    Init();

    host->EnumeratePlugins(true);
    ASSERT_EQ(Ids(All()), "fixture.alpha,fixture.beta");
    for (const auto& plugin : All())
        EXPECT_TRUE(plugin->IsLoaded()) << "new modules stay loaded";
    EXPECT_EQ(CountLines("EntryPoint 1 0 77"), 2u);

    host->SaveSettings();
    const zorcore::PropList saved = ReadSettings(prefs.path());
    const zorcore::PropList* cache = saved.GetList("PluginList");
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->Keys(), (std::vector<std::string>{Path("alpha.mcsrf"), Path("beta.mcsrf")}));
    zorcore::UString id, name;
    ASSERT_TRUE(cache->GetList(Path("beta.mcsrf"))->GetUString("ID", id));
    ASSERT_TRUE(cache->GetList(Path("beta.mcsrf"))->GetUString("Name", name));
    EXPECT_EQ(id, U("fixture.beta"));
    EXPECT_EQ(name, U("Fixture beta"));
}

TEST_F(RegistryTest, ModuleFilesThatAreNotLibrariesAreSkippedAndTriedAgain)
{
    {
        std::ofstream(plugins.path() / "text.mcsrf") << "not a shared library\n";
    }
    std::ofstream(plugins.path() / "empty.mcsrf").close();
    fs::create_directories(plugins.path() / "folder.mcsrf");
    fs::create_symlink(plugins.path() / "missing-target.so", plugins.path() / "dangling.mcsrf");
    const fs::path locked = plugins.AddModule("good", "locked.mcsrf");
    fs::permissions(locked, fs::perms::none);
    const bool lockedIsReadable = ::access(locked.c_str(), R_OK) == 0; // root reads anyway
    plugins.AddModule("good", "fine.mcsrf");
    Init();

    host->EnumeratePlugins(true);
    EXPECT_EQ(Ids(All()), lockedIsReadable ? "fixture.fine,fixture.locked" : "fixture.fine");

    // A broken file that is mended is picked up by the next loading walk, and the walk
    // that skipped it left no cache entry behind.
    plugins.AddModule("good", "text.mcsrf");
    host->EnumeratePlugins(false);
    EXPECT_EQ(Ids(All()), lockedIsReadable ? "fixture.fine,fixture.locked" : "fixture.fine");
    host->EnumeratePlugins(true);
    EXPECT_EQ(Ids(All()), lockedIsReadable ? "fixture.fine,fixture.locked,fixture.text" : "fixture.fine,fixture.text");
}

TEST_F(RegistryTest, LaterWalksReuseThePreviousObjectsAndPruneTheCache)
{
    plugins.AddModule("good", "alpha.mcsrf");
    plugins.AddModule("good", "beta.mcsrf");
    Init();
    host->EnumeratePlugins(true);
    PluginList first = All();
    ClearLog();

    host->EnumeratePlugins(true);
    EXPECT_EQ(All(), first) << "same objects, nothing loaded again";
    EXPECT_EQ(CountLines("EntryPoint"), 0u);

    first.clear();
    fs::remove(plugins.path() / "alpha.mcsrf");
    host->EnumeratePlugins(false);
    EXPECT_EQ(Ids(All()), "fixture.beta");
    EXPECT_EQ(CountLines("alpha DeleteInstance"), 1u) << "the dropped object unloads itself";
    host->SaveSettings();
    EXPECT_EQ(ReadSettings(prefs.path()).GetList("PluginList")->Keys(), std::vector<std::string>{Path("beta.mcsrf")});
}

TEST_F(RegistryTest, CachedModulesSharingAnIdentifierMapToOnePreviousObject)
{
    plugins.AddModule("good", "a.mcsrf");
    plugins.AddModule("good", "b.mcsrf");
    zorcore::PropList settings;
    settings.SetUInt32("SettingsVersion", 1);
    AddCacheEntry(settings, Path("a.mcsrf"), "shared.id");
    AddCacheEntry(settings, Path("b.mcsrf"), "shared.id");
    WriteSettings(prefs.path(), settings);
    Init();

    host->LoadSettings();
    PluginList all = All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(all[0], all[1]);
    EXPECT_EQ(all[0]->GetPluginDisplayString(), U("Name of shared.id"));

    host->EnumeratePlugins(false);
    PluginList again = All();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0], all[0]);
    EXPECT_EQ(again[1], all[0]) << "the first previous object with that identifier, twice";
    EXPECT_EQ(CountLines("EntryPoint"), 0u);
}

TEST_F(RegistryTest, ActiveListChangesCallBackBeforeUnloading)
{
    plugins.AddModule("good", "alpha.mcsrf");
    plugins.AddModule("good", "beta.mcsrf");
    plugins.AddModule("good", "gamma.mcsrf");
    Init();
    host->EnumeratePlugins(true);
    auto alpha = ByID("fixture.alpha"), beta = ByID("fixture.beta"), gamma = ByID("fixture.gamma");
    ASSERT_TRUE(alpha && beta && gamma);

    host->SetActivePlugins({alpha, beta});
    ASSERT_EQ(callbacks.size(), 1u);
    EXPECT_EQ(Ids(host->GetActivePlugins()), "fixture.alpha,fixture.beta");

    host->SetActivePlugins({alpha, beta});
    EXPECT_EQ(callbacks.size(), 1u) << "same objects in the same order: no change";

    host->SetActivePlugins({beta, alpha});
    EXPECT_EQ(callbacks.size(), 2u) << "another order is a change";

    ClearLog();
    loadedAtCallback.clear();
    host->SetActivePlugins({gamma});
    ASSERT_EQ(callbacks.size(), 3u);
    EXPECT_EQ(loadedAtCallback, (std::vector<bool>{true, true})) << "removed plug-ins are still loaded in the callback";
    EXPECT_LT(IndexOf("callback [fixture.gamma]"), IndexOf("beta DeleteInstance"));
    EXPECT_LT(IndexOf("callback [fixture.gamma]"), IndexOf("alpha DeleteInstance"));
    EXPECT_FALSE(alpha->IsLoaded());
    EXPECT_FALSE(beta->IsLoaded());
    EXPECT_TRUE(gamma->IsLoaded());
    EXPECT_EQ(CountLines("gamma DeleteInstance"), 0u) << "a plug-in that stays active is not touched";

    // Activating an unloaded plug-in loads it again.
    host->SetActivePlugins({gamma, alpha});
    EXPECT_TRUE(alpha->IsLoaded());
    EXPECT_EQ(CountLines("alpha EntryPoint"), 1u);
}

TEST_F(RegistryTest, APluginTheCallbackActivatesAgainStaysLoaded)
{
    plugins.AddModule("good", "alpha.mcsrf");
    plugins.AddModule("good", "beta.mcsrf");
    csh::ControlSurfacePluginPtr alpha, beta;
    bool switchedBack = false;
    // The application changes its mind inside the callback: back to the list it had.
    host->Initialize(kHostID, RecordingBasicSuite(), zorcore::Dir(U(plugins.path())), [&](const PluginList& active) {
        if (!switchedBack && active == PluginList{beta}) {
            switchedBack = true;
            host->SetActivePlugins({alpha});
        }
    });
    initialized = true;
    host->EnumeratePlugins(true);
    alpha = ByID("fixture.alpha");
    beta = ByID("fixture.beta");
    host->SetActivePlugins({alpha});

    host->SetActivePlugins({beta});
    ASSERT_TRUE(switchedBack);
    EXPECT_EQ(host->GetActivePlugins(), PluginList{alpha});
    EXPECT_TRUE(alpha->IsLoaded()) << "active again, so not unloaded by the outer change";
    EXPECT_FALSE(beta->IsLoaded());
    host->Terminate(); // while the callback's captures still live
    initialized = false;
}

TEST_F(RegistryTest, EmptyListOnEmptyActiveListDoesNothingEvenWithStaleStoredIDs)
{
    WriteSettings(prefs.path(), StoredSettings({}, {{"PluginID0", "gone.id"}}));
    Init();
    host->LoadSettings();
    host->SetActivePlugins({});
    EXPECT_TRUE(callbacks.empty());
    host->SaveSettings();
    EXPECT_EQ(SavedActiveID("PluginID0"), U("gone.id"));
}

TEST_F(RegistryTest, SuspendAndResumeReachEachActivePluginOnce)
{
    plugins.AddModule("good", "alpha.mcsrf");
    plugins.AddModule("good", "beta.mcsrf");
    Init();
    host->EnumeratePlugins(true);
    host->SetActivePlugins({ByID("fixture.alpha")});

    host->ApplicationResumed();
    EXPECT_EQ(CountLines("Resume"), 0u) << "no resume without a suspend";
    host->ApplicationSuspended();
    host->ApplicationSuspended();
    EXPECT_EQ(LinesWith("Suspend"), std::vector<std::string>{"alpha Suspend"});
    host->ApplicationResumed();
    host->ApplicationResumed();
    EXPECT_EQ(LinesWith("Resume"), std::vector<std::string>{"alpha Resume"});
}

TEST_F(RegistryTest, TerminateEmptiesBothListsTellsTheApplicationAndUnloadsEverything)
{
    plugins.AddModule("good", "alpha.mcsrf");
    plugins.AddModule("good", "beta.mcsrf");
    Init();
    host->EnumeratePlugins(true);
    auto alpha = ByID("fixture.alpha");
    host->SetActivePlugins({alpha});
    ClearLog();

    host->Terminate();
    initialized = false;
    EXPECT_EQ(host->PluginBegin(), host->PluginEnd());
    EXPECT_TRUE(host->GetActivePlugins().empty());
    ASSERT_FALSE(callbacks.empty());
    EXPECT_TRUE(callbacks.back().empty());
    EXPECT_EQ(IndexOf("callback []"), 0) << "the application hears first";
    EXPECT_EQ(CountLines("Shutdown"), 2u);
    EXPECT_FALSE(alpha->IsLoaded());
    EXPECT_EQ(host->GetResourceManager(), nullptr);
}

TEST_F(RegistryTest, AChangeBeforeInitializeRaisesAfterReplacingTheList)
{
    auto plugin = csh::ControlSurfacePluginPtr(new csh::ControlSurfacePlugin(U("/nonexistent/x.mcsrf")));
    EXPECT_THROW(host->SetActivePlugins({plugin}), boost::bad_function_call);
    EXPECT_EQ(host->GetActivePlugins(), PluginList{plugin});
    EXPECT_EQ(host->GetHostID(), 1u);
}

// ---- settings store ----

TEST_F(RegistryTest, RestoresStoredActivePluginsWithTheirSettingsWithoutLoadingOthers)
{
    plugins.AddModule("good", "alpha.mcsrf");
    plugins.AddModule("good", "beta.mcsrf");
    plugins.AddModule("good", "gamma.mcsrf");
    Init();
    host->EnumeratePlugins(true);
    Access::SetSettingsForPluginID(*host, U("fixture.gamma"), U("gamma settings"));
    host->SetActivePlugins({ByID("fixture.gamma"), ByID("fixture.alpha")});
    host->SaveSettings();
    host->Terminate();

    auto second = Access::Make();
    ClearLog();
    second->Initialize(kHostID, RecordingBasicSuite(), zorcore::Dir(U(plugins.path())), [](const PluginList&) {});
    second->LoadSettings();
    EXPECT_EQ(Ids(second->GetActivePlugins()), "fixture.gamma,fixture.alpha");
    EXPECT_EQ(CountLines("beta EntryPoint"), 0u) << "inactive modules are listed from the cache";
    EXPECT_EQ(LinesWith("SetSettings"), std::vector<std::string>{"gamma SetSettings gamma settings"});
    EXPECT_EQ(std::distance(second->PluginBegin(), second->PluginEnd()), 3);
    second->Terminate();
}

struct VersionCase {
    const char* name;
    const char* fileText; // null: write a list with this version
    int version;          // -1: no version key
    bool kept;
};

class SettingsVersionTest : public RegistryTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(SettingsVersionTest, UnversionedOrUnreadableFilesAreDiscarded)
{
    const VersionCase& c = GetParam();
    plugins.AddModule("good", "alpha.mcsrf");
    if (c.fileText) {
        fs::create_directories(SettingsPath(prefs.path()).parent_path());
        std::ofstream(SettingsPath(prefs.path()), std::ios::binary) << c.fileText;
    } else {
        zorcore::PropList settings;
        if (c.version >= 0)
            settings.SetUInt32("SettingsVersion", static_cast<std::uint32_t>(c.version));
        AddCacheEntry(settings, Path("alpha.mcsrf"), "fixture.alpha");
        settings.CreateList("ActivePluginIDs")->SetUString("PluginID0", U("fixture.alpha"));
        settings.SetString("SomeoneElsesKey", "kept");
        WriteSettings(prefs.path(), settings);
    }
    Init();
    host->LoadSettings();
    EXPECT_EQ(Ids(host->GetActivePlugins()), c.kept ? "fixture.alpha" : "");

    host->SaveSettings();
    const zorcore::PropList saved = ReadSettings(prefs.path());
    std::uint32_t version = 0;
    EXPECT_TRUE(saved.GetUInt32("SettingsVersion", version));
    EXPECT_EQ(version, 1u);
    std::string other;
    EXPECT_EQ(saved.GetString("SomeoneElsesKey", other), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsVersionTest,
                         ::testing::Values(VersionCase{"version1", nullptr, 1, true},
                                           VersionCase{"version2", nullptr, 2, true},
                                           VersionCase{"version0", nullptr, 0, false},
                                           VersionCase{"noVersion", nullptr, -1, false},
                                           VersionCase{"malformed", "<prop.map version='4'><prop.list>", 0, false},
                                           VersionCase{"empty", "", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryTest, ActivePositionsAreReadUpToTheFirstGapAndRewrittenWithoutGaps)
{
    for (const char* name : {"alpha", "beta", "gamma"})
        plugins.AddModule("good", std::string(name) + ".mcsrf");
    WriteSettings(prefs.path(), StoredSettings({{Path("alpha.mcsrf"), "fixture.alpha"},
                                                {Path("beta.mcsrf"), "fixture.beta"},
                                                {Path("gamma.mcsrf"), "fixture.gamma"}},
                                               {{"PluginID0", "fixture.beta"}, {"PluginID2", "fixture.gamma"}}));
    Init();
    host->LoadSettings();
    EXPECT_EQ(Ids(host->GetActivePlugins()), "fixture.beta");

    host->SetActivePlugins({ByID("fixture.gamma"), ByID("fixture.alpha"), ByID("fixture.beta")});
    host->SaveSettings();
    ASSERT_EQ(SavedActiveKeys(), (std::vector<std::string>{"PluginID0", "PluginID1", "PluginID2"}));
    EXPECT_EQ(SavedActiveID("PluginID1"), U("fixture.alpha"));

    host->SetActivePlugins({ByID("fixture.gamma"), ByID("fixture.beta")});
    host->SaveSettings();
    EXPECT_EQ(SavedActiveKeys(), (std::vector<std::string>{"PluginID0", "PluginID1"}));
}

TEST_F(RegistryTest, StoredIdentifiersRestoreTheFirstPluginInListOrder)
{
    plugins.AddModule("good", "alpha.mcsrf");
    plugins.AddModule("good", "beta.mcsrf");
    WriteSettings(prefs.path(), StoredSettings({{Path("alpha.mcsrf"), "shared.id"}, {Path("beta.mcsrf"), "shared.id"}},
                                               {{"PluginID0", "shared.id"}, {"PluginID1", "shared.id"}}));
    Init();
    host->LoadSettings();

    const PluginList all = All();
    ASSERT_EQ(all.size(), 2u);
    const PluginList active = host->GetActivePlugins();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0], all[0]) << "the first of the list with that identifier";
    EXPECT_EQ(active[1], all[0]);
    EXPECT_TRUE(all[0]->IsLoaded());
    EXPECT_FALSE(all[1]->IsLoaded());
    EXPECT_EQ(CountLines("EntryPoint"), 1u);
}

TEST_F(RegistryTest, StaleActiveIDsGoOnlyWhenAnotherWasFound)
{
    plugins.AddModule("good", "alpha.mcsrf");
    WriteSettings(prefs.path(), StoredSettings({{Path("alpha.mcsrf"), "fixture.alpha"}},
                                               {{"PluginID0", "gone.id"}, {"PluginID1", "fixture.alpha"}}));
    Init();
    host->LoadSettings();
    host->SaveSettings();
    EXPECT_EQ(SavedActiveKeys(), std::vector<std::string>{"PluginID0"});
    EXPECT_EQ(SavedActiveID("PluginID0"), U("fixture.alpha"));
}

TEST_F(RegistryTest, SettingsTextRoundTripsEncodedAndEmptyTextNeverReplacesIt)
{
    plugins.AddModule("good", "alpha.mcsrf");
    plugins.AddModule("good", "beta.mcsrf");
    Init();
    host->EnumeratePlugins(true);
    auto alpha = ByID("fixture.alpha"), beta = ByID("fixture.beta");
    Access::SetSettingsForPluginID(*host, U("fixture.beta"), U("beta keeps this"));
    host->SetActivePlugins({alpha, beta});

    const zorcore::UString text = U("Pult <&> \"\xC3\xBC\xC3\x9F\" \xE2\x9C\x93 \xF0\x9F\x8E\x9B\nline two");
    alpha->SetSettings(text);
    beta->SetSettings(zorcore::UString()); // beta now reports empty settings
    host->SaveActivePluginSettings();
    host->SaveSettings();

    const zorcore::PropList saved = ReadSettings(prefs.path());
    const auto* list = saved.GetList("PluginSettingsList");
    ASSERT_NE(list, nullptr);
    zorcore::UString storedAlpha;
    ASSERT_TRUE(list->GetList("fixture.alpha")->GetUString("PluginSettings", storedAlpha));
    EXPECT_NE(storedAlpha, text) << "stored encoded";
    EXPECT_EQ(Access::GetSettingsForPluginID(*host, U("fixture.alpha")), text);
    EXPECT_EQ(Access::GetSettingsForPluginID(*host, U("fixture.beta")), U("beta keeps this"));

    // And through a fresh registry reading the file.
    host->Terminate();
    auto second = Access::Make();
    ClearLog();
    second->Initialize(kHostID, RecordingBasicSuite(), zorcore::Dir(U(plugins.path())), [](const PluginList&) {});
    second->LoadSettings();
    ASSERT_EQ(second->GetActivePlugins().size(), 2u);
    EXPECT_EQ(second->GetActivePlugins()[0]->GetSettings(), text);
    EXPECT_EQ(second->GetActivePlugins()[1]->GetSettings(), U("beta keeps this"));
    second->Terminate();
}

TEST_F(RegistryTest, ReadingSettingsOfAnUnknownIDLeavesAnEmptyEntry)
{
    Init();
    EXPECT_EQ(Access::GetSettingsForPluginID(*host, U("nobody")), zorcore::UString());
    const auto* list = Access::Settings(*host).GetList("PluginSettingsList");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetList("nobody"), nullptr);
    Access::SetSettingsForPluginID(*host, U("nobody"), zorcore::UString());
    zorcore::UString stored = U("x");
    EXPECT_TRUE(list->GetList("nobody")->GetUString("PluginSettings", stored));
    EXPECT_EQ(stored, zorcore::UString());
}

TEST_F(RegistryTest, WrongValueTypesReadAsEmptyAndLoseNothingElse)
{
    plugins.AddModule("good", "alpha.mcsrf");
    plugins.AddModule("good", "beta.mcsrf");
    zorcore::PropList settings;
    settings.SetUInt32("SettingsVersion", 1);
    zorcore::PropList* cache = settings.CreateList("PluginList");
    zorcore::PropList* alphaEntry = cache->CreateList(Path("alpha.mcsrf"));
    alphaEntry->SetUInt32("ID", 12);
    alphaEntry->SetUString("Name", U("Alpha"));
    AddCacheEntry(settings, Path("beta.mcsrf"), "fixture.beta");
    settings.SetString("ActivePluginIDs", "fixture.beta");
    settings.CreateList("PluginSettingsList")->CreateList("fixture.beta")->SetUInt32("PluginSettings", 5);
    WriteSettings(prefs.path(), settings);
    Init();

    host->LoadSettings();
    EXPECT_TRUE(host->GetActivePlugins().empty());
    const PluginList all = All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->GetPluginID(), zorcore::UString());
    EXPECT_EQ(all[0]->GetPluginDisplayString(), U("Alpha"));
    EXPECT_EQ(all[1]->GetPluginID(), U("fixture.beta"));
    EXPECT_EQ(Access::GetSettingsForPluginID(*host, U("fixture.beta")), zorcore::UString());
    EXPECT_EQ(CountLines("EntryPoint"), 0u);
}

TEST_F(RegistryTest, ACachedPathThatNowReportsAnotherIDKeepsItsCacheEntry)
{
    plugins.AddModule("good", "alpha.mcsrf");
    WriteSettings(prefs.path(), StoredSettings({{Path("alpha.mcsrf"), "old.id"}}, {{"PluginID0", "old.id"}}));
    Init();

    host->LoadSettings();
    ASSERT_EQ(host->GetActivePlugins().size(), 1u);
    EXPECT_EQ(host->GetActivePlugins()[0]->GetPluginID(), U("fixture.alpha")) << "loaded: the module's own answer";
    host->SaveSettings();
    const zorcore::PropList saved = ReadSettings(prefs.path());
    zorcore::UString cached;
    saved.GetList("PluginList")->GetList(Path("alpha.mcsrf"))->GetUString("ID", cached);
    EXPECT_EQ(cached, U("old.id")) << "an existing cache entry is never rewritten";
    EXPECT_EQ(SavedActiveID("PluginID0"), U("fixture.alpha"));
}

TEST_F(RegistryTest, PathsKnownOnlyFromTheSettingsFileAreNeverOpened)
{
    TempDir elsewhere;
    const fs::path outside = elsewhere.AddModule("good", "outside.mcsrf");
    WriteSettings(prefs.path(), StoredSettings({{outside.string(), "fixture.outside"}}, {{"PluginID0", "fixture.outside"}}));
    Init();

    host->LoadSettings();
    host->EnumeratePlugins(true);
    EXPECT_EQ(CountLines("outside"), 0u);
    EXPECT_TRUE(host->GetActivePlugins().empty());
}

} // namespace

namespace {

TEST_F(RegistryTest, AFailedSaveRaisesAndLeavesTheFileAsItWas)
{
    plugins.AddModule("good", "alpha.mcsrf");
    Init();
    host->EnumeratePlugins(true);
    host->SaveSettings();
    const zorcore::PropList before = ReadSettings(prefs.path());

    host->SetActivePlugins({ByID("fixture.alpha")});
    zorcore::FileUtils::SetWriteFaultInjector([](const zorcore::UString&) {
        zorcore::ThrowError(1, "$$$/test/Disk=Disk full.");
    });
    EXPECT_THROW(host->SaveSettings(), zorcore::Error);
    zorcore::FileUtils::SetWriteFaultInjector(nullptr);
    EXPECT_EQ(ReadSettings(prefs.path()), before);
}

} // namespace

namespace {

using State = csh::SettingsLoadReport::State;

class SettingsSafetyTest : public RegistryTest {
protected:
    fs::path File() const { return SettingsPath(prefs.path()); }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& bytes) const
    {
        fs::create_directories(File().parent_path());
        std::ofstream(File(), std::ios::binary | std::ios::trunc) << bytes;
    }
};

TEST_F(SettingsSafetyTest, TheReportSaysWhatWasFoundAndADamagedFileIsKeptBeforeItIsReplaced)
{
    Init();
    host->LoadSettings();
    EXPECT_EQ(host->GetSettingsLoadReport().state, State::NoFile);
    EXPECT_EQ(host->GetSettingsLoadReport().file, U(File().string()));
    host->SaveSettings();
    host->LoadSettings();
    EXPECT_EQ(host->GetSettingsLoadReport().state, State::Read);
    EXPECT_TRUE(host->GetSettingsLoadReport().reason.empty());

    const std::string damaged = "<?xml version='1.0'?><prop.map version='4'><prop.list>";
    Write(damaged);
    host->LoadSettings();
    const csh::SettingsLoadReport& report = host->GetSettingsLoadReport();
    EXPECT_EQ(report.state, State::Damaged);
    EXPECT_FALSE(report.reason.empty());
    EXPECT_FALSE(report.SaveRefused());
    EXPECT_FALSE(host->SaveSettingsIfChanged()) << "nothing changed since the load: the file stays";
    EXPECT_EQ(Read(File()), damaged);

    host->SaveSettings();
    EXPECT_EQ(report.keptCopy, U(File().string() + ".damaged"));
    EXPECT_EQ(Read(File().string() + ".damaged"), damaged);
    host->SaveSettings(); // a second save keeps no second copy
    EXPECT_FALSE(fs::exists(File().string() + ".damaged-2"));
    host->LoadSettings();
    EXPECT_EQ(host->GetSettingsLoadReport().state, State::Read);
}

TEST_F(SettingsSafetyTest, WhatCouldNotBeOpenedIsNeverReplaced)
{
    Init();
    fs::create_directories(File().parent_path());
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    host->LoadSettings(); // returns: a FIFO is not opened for reading
    EXPECT_EQ(host->GetSettingsLoadReport().state, State::NotRegularFile);
    EXPECT_TRUE(host->GetSettingsLoadReport().SaveRefused());
    EXPECT_THROW(host->SaveSettings(), zorcore::Error);
    EXPECT_TRUE(fs::is_fifo(File()));

    fs::remove(File());
    fs::create_directory(File());
    host->LoadSettings();
    EXPECT_EQ(host->GetSettingsLoadReport().state, State::NotRegularFile);
    EXPECT_NE(host->GetSettingsLoadReport().reason.find("folder"), std::string::npos);
    EXPECT_THROW(host->SaveSettings(), zorcore::Error);
    EXPECT_TRUE(fs::is_directory(File()));
}

TEST_F(SettingsSafetyTest, WhileAnotherProcessHoldsTheFolderNothingIsSaved)
{
    Init();
    host->SaveSettings();
    const std::string before = Read(File());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another instance: holds the folder's lock until it is killed.
        const int fd = ::open((File().parent_path() / "ControlSurfaceSettings.lock").c_str(), O_RDWR | O_CREAT, 0644);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const char ok = (fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0) ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);

    host->LoadSettings();
    EXPECT_TRUE(host->GetSettingsLoadReport().lockedByAnotherProcess);
    EXPECT_EQ(host->GetSettingsLoadReport().state, State::Read);
    Access::SetSettingsForPluginID(*host, U("some.device"), U("changed"));
    EXPECT_THROW(host->SaveSettingsIfChanged(), zorcore::Error);
    EXPECT_EQ(Read(File()), before);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    host->LoadSettings(); // the lock is free again
    EXPECT_FALSE(host->GetSettingsLoadReport().lockedByAnotherProcess);
    EXPECT_NO_THROW(host->SaveSettings());
}

TEST_F(SettingsSafetyTest, AStoredActiveDeviceIsFoundByItsModulesNameAfterItsCacheEntryWent)
{
    plugins.AddModule("good", "alpha.mcsrf");
    plugins.AddModule("good", "beta.mcsrf");
    Init();
    host->EnumeratePlugins(true);
    host->SetActivePlugins({ByID("fixture.alpha")});
    host->SaveSettings();

    // What a run over another folder leaves: no cache entries, and the active device missing.
    zorcore::PropList settings = ReadSettings(prefs.path());
    settings.RemoveValue("PluginList");
    WriteSettings(prefs.path(), settings);
    host->Terminate();
    ClearLog();
    auto second = Access::Make();
    second->Initialize(kHostID, RecordingBasicSuite(), zorcore::Dir(U(plugins.path())), [](const PluginList&) {});
    second->LoadSettings();
    ASSERT_EQ(second->GetActivePlugins().size(), 1u);
    EXPECT_EQ(second->GetActivePlugins()[0]->GetPluginID(), U("fixture.alpha"));
    EXPECT_TRUE(second->GetActivePlugins()[0]->IsLoaded());
    EXPECT_EQ(CountLines("beta EntryPoint"), 0u) << "an inactive module is not loaded at start";
    EXPECT_TRUE(second->GetSettingsLoadReport().missingActivePluginIDs.empty());
    second->Terminate();
    initialized = false;
}

TEST_F(SettingsSafetyTest, AnActiveDeviceWhoseModuleIsAbsentStaysStoredUntilItIsBack)
{
    plugins.AddModule("good", "alpha.mcsrf");
    plugins.AddModule("good", "beta.mcsrf");
    Init();
    host->EnumeratePlugins(true);
    host->SetActivePlugins({ByID("fixture.alpha"), ByID("fixture.beta")});
    host->SaveSettings();

    const fs::path aside = plugins.path() / "aside";
    fs::create_directory(aside);
    fs::rename(plugins.path() / "beta.mcsrf", aside / "beta.mcsrf");
    host->LoadSettings();
    EXPECT_EQ(host->GetSettingsLoadReport().missingActivePluginIDs, std::vector<zorcore::UString>{U("fixture.beta")});
    EXPECT_EQ(Ids(host->GetActivePlugins()), "fixture.alpha");
    host->SetActivePlugins({}); // the user's next change rewrites the active list...
    host->SetActivePlugins({ByID("fixture.alpha")});
    host->SaveSettings();

    fs::rename(aside / "beta.mcsrf", plugins.path() / "beta.mcsrf");
    host->LoadSettings(); // ...and the absent device still comes back with its module
    EXPECT_EQ(Ids(host->GetActivePlugins()), "fixture.alpha,fixture.beta");
    EXPECT_TRUE(host->GetSettingsLoadReport().missingActivePluginIDs.empty());
}

TEST_F(SettingsSafetyTest, AnAbsentDeviceTheUserAddsAndRemovesOnceItIsBackStaysRemoved)
{
    plugins.AddModule("good", "alpha.mcsrf");
    plugins.AddModule("good", "beta.mcsrf");
    const auto nextRun = [&] {
        host->Terminate();
        host = Access::Make();
        Init();
        host->LoadSettings();
    };

    // First run: both devices active.
    Init();
    host->LoadSettings();
    host->EnumeratePlugins(true);
    host->SetActivePlugins({ByID("fixture.alpha"), ByID("fixture.beta")});
    host->SaveSettings();

    // Second run: beta's module is away at start, comes back, and the user adds and removes it.
    const fs::path aside = plugins.path() / "aside";
    fs::create_directory(aside);
    fs::rename(plugins.path() / "beta.mcsrf", aside / "beta.mcsrf");
    nextRun();
    ASSERT_EQ(host->GetSettingsLoadReport().missingActivePluginIDs, std::vector<zorcore::UString>{U("fixture.beta")});
    fs::rename(aside / "beta.mcsrf", plugins.path() / "beta.mcsrf");
    host->EnumeratePlugins(true);
    host->SetActivePlugins({ByID("fixture.alpha"), ByID("fixture.beta")});
    host->SetActivePlugins({ByID("fixture.alpha")});
    host->SaveSettings();

    // Third run: the user's removal holds.
    nextRun();
    EXPECT_EQ(Ids(host->GetActivePlugins()), "fixture.alpha");
    EXPECT_TRUE(host->GetSettingsLoadReport().missingActivePluginIDs.empty());
    EXPECT_FALSE(ReadSettings(prefs.path()).HasKey("AbsentActivePluginIDs"));
}

TEST_F(SettingsSafetyTest, AWalkNamesModulesItCouldNotUse)
{
    plugins.AddModule("good", "alpha.mcsrf");
    plugins.AddModule("no_entrypoint", "broken.mcsrf");
    plugins.AddModule("good", "caf\xE9.mcsrf"); // a name the folder walk cannot give as UTF-8
    std::ofstream(plugins.path() / "text.mcsrf") << "just text";
    Init();
    const auto rejected = [&] {
        std::vector<std::string> out;
        for (const auto& module : host->GetRejectedModules())
            out.push_back(zorcore::UTF16to8(module.path) + ": " + module.reason);
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::string mangled = Path("caf\xEF\xBF\xBD.mcsrf") + ": the file name is not valid UTF-8";
    host->EnumeratePlugins(false); // loads nothing new, but a file the loader cannot map is named
    EXPECT_EQ(rejected(), (std::vector<std::string>{mangled, Path("text.mcsrf") + ": not an ELF module"}));
    host->EnumeratePlugins(true);
    EXPECT_EQ(rejected(), (std::vector<std::string>{Path("broken.mcsrf") + ": no EntryPoint", mangled,
                                                    Path("text.mcsrf") + ": not an ELF module"}));
    EXPECT_EQ(Ids(All()), "fixture.alpha");
}

} // namespace

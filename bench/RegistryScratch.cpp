#include "RegistryScratch.h"

#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <pkbroker/PKBroker.h>

#include <zorcore/Dir.h>
#include <zorcore/File.h>
#include <zorcore/PropList.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;
namespace csh = zorcontrolsurfacehost;

RegistryScratch::RegistryScratch(int count)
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

    csh::ControlSurfacePluginHost& registry = csh::ControlSurfacePluginHost::GetInstance();
    registry.Initialize(1, PKBroker_GetBasicSuite(), zorcore::Dir(zorcore::UTF8to16((root_ / "plugins").string())),
                        [](const csh::ControlSurfacePluginHost::PluginList&) {});
    registry.LoadSettings();
}

RegistryScratch::~RegistryScratch()
{
    csh::ControlSurfacePluginHost::GetInstance().Terminate();
    zorcore::Dir::SetPrefDirOverride(zorcore::UString());
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

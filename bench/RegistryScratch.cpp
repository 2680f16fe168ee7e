#include "RegistryScratch.h"

#include "../tests/support/UPath.h"

#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <pkbroker/PKBroker.h>

#include <zorcore/Dir.h>
#include <zorcore/File.h>
#include <zorcore/PropList.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
namespace csh = zorcontrolsurfacehost;

RegistryScratch::RegistryScratch(int count)
{
    if (!root_.Made())
        std::abort();
    root_.MakeFolder("plugins");
    root_.MakeFolder("prefs/ControlSurface");
    // Fontconfig's cache stays out of the home folder.
    setenv("XDG_CACHE_HOME", root_.MakeFolder("cache").c_str(), 1);
    zorcore::Dir::SetPrefDirOverride(zortest::U(root_ / "prefs"));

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
    zorcore::SavePropList(settings, zorcore::File(zortest::U(root_ / "prefs" / "ControlSurface" / "ControlSurfaceSettings.xml")));

    csh::ControlSurfacePluginHost& registry = csh::ControlSurfacePluginHost::GetInstance();
    registry.Initialize(1, PKBroker_GetBasicSuite(), zorcore::Dir(zortest::U(root_ / "plugins")),
                        [](const csh::ControlSurfacePluginHost::PluginList&) {});
    registry.LoadSettings();
}

RegistryScratch::~RegistryScratch()
{
    csh::ControlSurfacePluginHost::GetInstance().Terminate();
    zorcore::Dir::SetPrefDirOverride(zorcore::UString());
}

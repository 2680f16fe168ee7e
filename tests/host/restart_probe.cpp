// One run of an application that uses the registry, for the restart test: the test runs it
// twice, as separate processes, on the same preferences and plug-in folders.
//   restart_probe first  <prefs> <plugins>   activate gamma then alpha with settings, save
//   restart_probe second <prefs> <plugins>   load settings and print what came back
#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <zorcore/Dir.h>
#include <pkbroker/PKBroker.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace csh = zorcontrolsurfacehost;

namespace {
std::string entryPoints;
}

extern "C" __attribute__((visibility("default"))) void ZorFixtureLogSink(const char* line)
{
    if (std::strstr(line, " EntryPoint "))
        entryPoints += std::string(line, std::strcspn(line, " ")) + ";";
}

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const std::string mode = argv[1];
    zorcore::Dir::SetPrefDirOverride(zorcore::UTF8to16(argv[2]));

    auto& host = csh::ControlSurfacePluginHost::GetInstance();
    host.Initialize(9, PKBroker_GetBasicSuite(), zorcore::Dir(zorcore::UTF8to16(argv[3])),
                    [](const csh::ControlSurfacePluginHost::PluginList&) {});
    host.LoadSettings();

    if (mode == "first") {
        host.EnumeratePlugins(true);
        csh::ControlSurfacePluginHost::PluginList chosen;
        for (const char* id : {"fixture.gamma", "fixture.alpha"})
            for (auto it = host.PluginBegin(); it != host.PluginEnd(); ++it)
                if ((*it)->GetPluginID() == zorcore::UTF8to16(id))
                    chosen.push_back(*it);
        host.SetActivePlugins(chosen);
        for (const auto& plugin : chosen)
            plugin->SetSettings(zorcore::UTF8to16("settings of " + zorcore::UTF16to8(plugin->GetPluginID()) +
                                                  " \xC3\xA9\xE2\x82\xAC"));
        host.SaveActivePluginSettings();
        host.SaveSettings();
    } else {
        for (const auto& plugin : host.GetActivePlugins())
            std::printf("active %s [%s]\n", zorcore::UTF16to8(plugin->GetPluginID()).c_str(),
                        zorcore::UTF16to8(plugin->GetSettings()).c_str());
        std::printf("loaded %s\n", entryPoints.c_str());
    }
    host.Terminate();
    return 0;
}

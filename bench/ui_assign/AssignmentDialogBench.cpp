// The button assignment dialog with an application's worth of commands: opening it (first
// population, sort and fit) and one keystroke in its find field, which rebuilds the lower list
// and refits its columns. Keystrokes alternate between typing "e" and erasing it, so every
// one rebuilds a list of nearly all the commands; text widths are cached after the opening.
#include <zorcontrolsurfacehost/AssignableCommand.h>
#include <zorcontrolsurfacehost/ControlSurfaceButtonAssignmentDialog.h>
#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>
#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>

#include <zorui/KeyboardEvent.h>
#include <zorui/UI_SearchBox.h>

#include <pkbroker/PKBroker.h>
#include <quillo/Supplier.h>
#include <zorcore/Dir.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zorcontrolsurfacehost;

std::vector<AssignableCommand> Commands(int count)
{
    static const char* const kContexts[] = {"Timeline", "Mixer", "Markers", "Transport", "Project",
                                            "Titler",   "Effects", "Audio",  "Export",    "View"};
    std::vector<AssignableCommand> commands;
    commands.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const char* context = kContexts[i % 10];
        commands.push_back({zorcore::UTF8to16(std::string("ctx.") + context), zorcore::UTF8to16(context),
                            zorcore::UTF8to16("cmd." + n), zorcore::UTF8to16("Command " + n + " of " + context),
                            zorcore::UTF8to16("Does the thing number " + n + " in the " + context + " panel")});
    }
    return commands;
}

ControlSurfaceUserButtons Buttons()
{
    std::vector<ControlSurfaceUserButtonAssignment> buttons;
    for (int i = 1; i <= 8; ++i)
        buttons.push_back({zorcore::UTF8to16("btn." + std::to_string(i)), zorcore::UTF8to16("F" + std::to_string(i)),
                           {}, zorcore::UTF8to16("cmd." + std::to_string(i * 7))});
    return ControlSurfaceUserButtons(buttons);
}

void BM_OpenDialog(benchmark::State& state)
{
    const std::vector<AssignableCommand> commands = Commands(static_cast<int>(state.range(0)));
    ControlSurfaceUserButtons buttons = Buttons();
    for (auto _ : state) {
        zorcore::RefPtr<ControlSurfaceButtonAssignmentDialog> dialog(
            new ControlSurfaceButtonAssignmentDialog(&Quillo::Supplier::Default(), nullptr, commands, buttons));
        benchmark::DoNotOptimize(dialog.get());
    }
}
BENCHMARK(BM_OpenDialog)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FindKeystroke(benchmark::State& state)
{
    const std::vector<AssignableCommand> commands = Commands(static_cast<int>(state.range(0)));
    ControlSurfaceUserButtons buttons = Buttons();
    zorcore::RefPtr<ControlSurfaceButtonAssignmentDialog> dialog(
        new ControlSurfaceButtonAssignmentDialog(&Quillo::Supplier::Default(), nullptr, commands, buttons));
    dialog->OS_Open();
    auto* find = dialog->GetNodeForIDAs<zorui::UI_SearchBox>("FindTextEdit").get();
    dialog->SetFocusNode(find);
    const zorui::KeyboardEvent typeE(zorui::kKeyboardEvent_KeyDown, zorui::kKeyboardCode_Character, u'e');
    const zorui::KeyboardEvent erase(zorui::kKeyboardEvent_KeyDown, zorui::kKeyboardCode_Backspace);
    bool typed = false;
    for (auto _ : state) {
        dialog->DispatchKeyboardEvent(typed ? erase : typeE);
        typed = !typed;
    }
    if (typed)
        dialog->DispatchKeyboardEvent(erase);
    dialog->OS_Close();
}
BENCHMARK(BM_FindKeystroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zor-assign-bench-XXXXXX").string();
    const char* folder = mkdtemp(pattern.data());
    if (!folder)
        return 1;
    setenv("XDG_CACHE_HOME", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    ControlSurfacePluginHost::GetInstance().Initialize(1, PKBroker_GetBasicSuite(), zorcore::Dir(zorcore::UTF8to16(folder)),
                                                       [](const ControlSurfacePluginHost::PluginList&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ControlSurfacePluginHost::GetInstance().Terminate();
    std::filesystem::remove_all(folder);
    return 0;
}

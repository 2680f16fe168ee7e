// The button assignment dialog at an application's scale and ten times beyond: opening it
// (first population, sort and fit), one keystroke in its find field (which rebuilds the lower
// list and refits its columns), and the upper list with many user buttons: opening and one
// drop (which refits the Command column).
//
// "Cold" opens see texts never measured before (every iteration builds commands or buttons
// with new names), as the first open of a session does; "Warm" opens reuse texts whose widths
// are cached, as every later open does. Keystrokes alternate between typing "e" and erasing
// it, so every one rebuilds a list of nearly all the commands. The growth exponent between
// the last two sizes is printed after the table.
#include "../../tests/support/ScratchFolder.h"
#include "../GrowthReporter.h"

#include <zorcontrolsurfacehost/AssignableCommand.h>
#include <zorcontrolsurfacehost/ControlSurfaceButtonAssignmentDialog.h>
#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>
#include <zorcontrolsurfacehost/ControlSurfaceUserButtons.h>

#include <zorui/DropAction.h>
#include <zorui/KeyboardEvent.h>
#include <zorui/OS_ReceivedData.h>
#include <zorui/UI_MultiColumnTree.h>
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
using DialogPtr = zorcore::RefPtr<ControlSurfaceButtonAssignmentDialog>;

const zorcore::UString kDragType = u"Orvendel/ControlSurfaceButtonAssignmentDialog/CommandListRowDragType";

// Every generation names its commands differently, so their texts were never measured.
std::vector<AssignableCommand> Commands(int count, int generation = 0)
{
    static const char* const kContexts[] = {"Timeline", "Mixer", "Markers", "Transport", "Project",
                                            "Titler",   "Effects", "Audio",  "Export",    "View"};
    const std::string tag = generation ? " g" + std::to_string(generation) : "";
    std::vector<AssignableCommand> commands;
    commands.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const char* context = kContexts[i % 10];
        commands.push_back({zorcore::UTF8to16(std::string("ctx.") + context), zorcore::UTF8to16(context),
                            zorcore::UTF8to16("cmd." + n), zorcore::UTF8to16("Command " + n + " of " + context + tag),
                            zorcore::UTF8to16("Does the thing number " + n + " in the " + context + " panel" + tag)});
    }
    return commands;
}

// count buttons; every third holds one of the first 100 commands.
ControlSurfaceUserButtons Buttons(int count, int generation = 0)
{
    const std::string tag = generation ? " g" + std::to_string(generation) : "";
    std::vector<ControlSurfaceUserButtonAssignment> buttons;
    buttons.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        buttons.push_back({zorcore::UTF8to16("btn." + n), zorcore::UTF8to16("Button " + n + tag), {},
                           i % 3 ? zorcore::UString() : zorcore::UTF8to16("cmd." + std::to_string(i % 100))});
    }
    return ControlSurfaceUserButtons(buttons);
}

DialogPtr Open(const std::vector<AssignableCommand>& commands, ControlSurfaceUserButtons& buttons)
{
    return DialogPtr(new ControlSurfaceButtonAssignmentDialog(&Quillo::Supplier::Default(), nullptr, commands, buttons));
}

int NextGeneration()
{
    static int generation = 0;
    return ++generation;
}

// ---- the lower list: commands ----

void BM_OpenDialogCold(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    ControlSurfaceUserButtons buttons = Buttons(8);
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<AssignableCommand> commands = Commands(count, NextGeneration());
        state.ResumeTiming();
        DialogPtr dialog = Open(commands, buttons);
        benchmark::DoNotOptimize(dialog.get());
        state.PauseTiming();
        dialog = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_OpenDialogCold)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDialogCold)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenDialogWarm(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<AssignableCommand> commands = Commands(count);
    ControlSurfaceUserButtons buttons = Buttons(8);
    (void)Open(commands, buttons); // measures every text once
    for (auto _ : state) {
        DialogPtr dialog = Open(commands, buttons);
        benchmark::DoNotOptimize(dialog.get());
        state.PauseTiming();
        dialog = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_OpenDialogWarm)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FindKeystroke(benchmark::State& state)
{
    const std::vector<AssignableCommand> commands = Commands(static_cast<int>(state.range(0)));
    ControlSurfaceUserButtons buttons = Buttons(8);
    DialogPtr dialog = Open(commands, buttons);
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
BENCHMARK(BM_FindKeystroke)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- the upper list: user buttons ----

const std::vector<AssignableCommand>& FewCommands()
{
    static const std::vector<AssignableCommand> commands = Commands(100);
    return commands;
}

void BM_OpenDialogWithButtonsCold(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ControlSurfaceUserButtons buttons = Buttons(count, NextGeneration());
        state.ResumeTiming();
        DialogPtr dialog = Open(FewCommands(), buttons);
        benchmark::DoNotOptimize(dialog.get());
        state.PauseTiming();
        dialog = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_OpenDialogWithButtonsCold)->Arg(64)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDialogWithButtonsCold)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenDialogWithButtonsWarm(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    ControlSurfaceUserButtons buttons = Buttons(count);
    (void)Open(FewCommands(), buttons);
    for (auto _ : state) {
        DialogPtr dialog = Open(FewCommands(), buttons);
        benchmark::DoNotOptimize(dialog.get());
        state.PauseTiming();
        dialog = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_OpenDialogWithButtonsWarm)->Arg(64)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One drop of a command on a button row, as the toolkit delivers it; commands alternate so
// that every drop changes the binding.
void BM_DropOnButton(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    ControlSurfaceUserButtons buttons = Buttons(count);
    DialogPtr dialog = Open(FewCommands(), buttons);
    auto list = dialog->GetNodeForIDAs<zorui::UI_MultiColumnTree>("ButtonCommandList");
    const auto rows = list->GetDisplayedRows();
    if (rows.empty()) {
        state.SkipWithError("no button rows");
        return;
    }
    const Quillo::FloatRect row = list->GetRowRect(rows.front().get());
    const Quillo::FloatPoint onRow{row.left + 20.0f, row.top + row.height / 2.0f};
    using Items = std::vector<zorui::OS_ReceivedData::Item>;
    const zorui::OS_ReceivedData first(Items{{kDragType, u"cmd.1"}});
    const zorui::OS_ReceivedData second(Items{{kDragType, u"cmd.2"}});
    bool flip = false;
    for (auto _ : state) {
        std::uint32_t effect = 0;
        list->UI_DoDragAction(zorui::kDropAction_Enter, flip ? &first : &second, onRow, &effect);
        benchmark::DoNotOptimize(list->UI_DoDragAction(zorui::kDropAction_Drop, flip ? &first : &second, onRow, &effect));
        flip = !flip;
    }
    if (buttons[0].commandID.empty())
        state.SkipWithError("the drop bound nothing");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DropOnButton)->Arg(64)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const zortest::ScratchFolder scratch("zor-assign-bench");
    if (!scratch.Made())
        return 1;
    const char* folder = scratch.Path().c_str();
    setenv("XDG_CACHE_HOME", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    ControlSurfacePluginHost::GetInstance().Initialize(1, PKBroker_GetBasicSuite(), zorcore::Dir(zorcore::UTF8to16(folder)),
                                                       [](const ControlSurfacePluginHost::PluginList&) {});
    {
        // What only the process's first dialog pays (fonts, the layout) stays out of the figures.
        ControlSurfaceUserButtons buttons = Buttons(8);
        (void)Open(FewCommands(), buttons);
    }
    const int result = zorbench::RunWithGrowthReport(argc, argv);
    ControlSurfacePluginHost::GetInstance().Terminate();
    return result;
}

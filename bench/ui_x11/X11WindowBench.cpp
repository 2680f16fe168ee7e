// The panels on a real X server (a private Xvfb): the editor's first frame with 100 devices,
// a keystroke in the assignment dialog's find field over 10,000 commands until its frame is
// on the server, and the main window at rest (CPU, and the event loop's timer rhythm against
// the headless run).
#include "../../tests/ui_x11/XvfbServer.h"

#include "../RegistryScratch.h"
#include "RefHost.h"
#include "RefMainWindow.h"

#include <zorcontrolsurfacehost/ControlSurfaceButtonAssignmentDialog.h>
#include <zorcontrolsurfacehost/ControlSurfaceListEditor.h>
#include <zorcontrolsurfacehost/ControlSurfacePluginHost.h>

#include <zorui/OS_Window.h>
#include <zorui/UI_SearchBox.h>
#include <zorui/x11/X11WindowSystem.h>

#include <quillo/Supplier.h>

#include <zorcore/Executor.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace csh = zorcontrolsurfacehost;
using Clock = std::chrono::steady_clock;

namespace {

xtest::XvfbServer& Server()
{
    static xtest::XvfbServer server(1280, 1024);
    return server;
}

std::unique_ptr<zorui::X11WindowSystem> Connect(benchmark::State& state)
{
    if (!Server().IsRunning()) {
        state.SkipWithError(("no X server: " + Server().GetError()).c_str());
        return nullptr;
    }
    auto screen = std::make_unique<zorui::X11WindowSystem>(Server().GetDisplay());
    if (!screen->IsConnected()) {
        state.SkipWithError(screen->GetError().c_str());
        return nullptr;
    }
    return screen;
}

// Turns the loop until the server has the window's first frame.
void UntilShown(zorui::X11WindowSystem& screen, const zorui::OS_Window& window, std::uint64_t framesBefore)
{
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while ((!screen.IsMapped(window) || screen.GetFrameCount() == framesBefore) && Clock::now() < deadline) {
        zorcore::EventLoop::Current().RunOneFor(std::chrono::milliseconds(5));
        screen.Sync();
    }
    screen.Sync();
}

// From the click's handler (building the editor) to its first frame on the server.
void BM_EditorFirstFrameOnScreen(benchmark::State& state)
{
    auto screen = Connect(state);
    if (!screen)
        return;
    RegistryScratch scratch(static_cast<int>(state.range(0)));
    const Quillo::SupplierInterface* supplier = &Quillo::Supplier::Default();
    for (auto _ : state) {
        const std::uint64_t before = screen->GetFrameCount();
        zorcore::RefPtr<zorui::OS_Window> window(new zorui::OS_Window(u"Control Surfaces"));
        window->UI_SetDrawSupplier(supplier);
        window->UI_SetLocalRect({0, 0, 377, 189});
        window->UI_AppendChild(zorcore::RefPtr<csh::ControlSurfaceListEditor>(new csh::ControlSurfaceListEditor(supplier, {})));
        window->OS_Open();
        UntilShown(*screen, *window, before);
        state.PauseTiming();
        window->OS_Close();
        screen->Sync();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorFirstFrameOnScreen)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<csh::AssignableCommand> ManyCommands(int count)
{
    std::vector<csh::AssignableCommand> commands;
    const char* verbs[] = {"Play", "Stop", "Record", "Move", "Select", "Trim", "Split", "Nudge", "Zoom", "Render"};
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        commands.push_back({zorcore::UTF8to16("ctx" + std::to_string(i % 40)),
                            zorcore::UTF8to16("Context " + std::to_string(i % 40)), zorcore::UTF8to16("cmd." + n),
                            zorcore::UTF8to16(std::string(verbs[i % 10]) + " item " + n),
                            zorcore::UTF8to16("Does thing number " + n + " to the current selection")});
    }
    return commands;
}

// One keystroke in the find field (alternately a letter and Backspace), from the key leaving
// for the server to the repainted dialog on the server.
void BM_FindKeystrokeToFrame(benchmark::State& state)
{
    auto screen = Connect(state);
    if (!screen)
        return;
    RegistryScratch scratch(0);
    std::vector<csh::ControlSurfaceUserButtonAssignment> records;
    for (int i = 1; i <= 8; ++i)
        records.push_back({zorcore::UTF8to16("button" + std::to_string(i)),
                           zorcore::UTF8to16("User Button " + std::to_string(i)), {}, {}});
    csh::ControlSurfaceUserButtons buttons(records);
    zorcore::RefPtr<csh::ControlSurfaceButtonAssignmentDialog> dialog(new csh::ControlSurfaceButtonAssignmentDialog(
        &Quillo::Supplier::Default(), nullptr, ManyCommands(static_cast<int>(state.range(0))), buttons));
    dialog->OS_Open();
    UntilShown(*screen, *dialog, screen->GetFrameCount());
    zorui::UI_Node* find = dialog->UI_FindNodeByID("FindTextEdit");
    if (!find || !find->UI_SetFocus()) {
        state.SkipWithError("no find field");
        return;
    }
    auto& box = dynamic_cast<zorui::UI_SearchBox&>(*find);
    bool typed = false;
    for (auto _ : state) {
        const std::uint64_t before = screen->GetFrameCount();
        const std::size_t length = box.GetValue().size();
        screen->SendKey(*dialog, typed ? 0xff08u : 0x65u); // BackSpace, 'e'
        typed = !typed;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while ((box.GetValue().size() == length || screen->GetFrameCount() == before) && Clock::now() < deadline)
            zorcore::EventLoop::Current().RunOneFor(std::chrono::milliseconds(5));
        screen->Sync(); // the frame is on the server
    }
    dialog->OS_Close();
}
BENCHMARK(BM_FindKeystrokeToFrame)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A 10 ms timer on the event loop for the run's length: the 99th percentile of how late each
// tick came (ms).
double TimerP99(std::chrono::milliseconds length)
{
    auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    std::vector<double> late;
    Clock::time_point due = Clock::now() + std::chrono::milliseconds(10);
    std::function<void()> tick = [&] {
        const Clock::time_point now = Clock::now();
        late.push_back(std::chrono::duration<double, std::milli>(now - due).count());
        due = now + std::chrono::milliseconds(10);
        executor->PostDelayed(tick, 10);
    };
    executor->PostDelayed(tick, 10);
    zorcore::EventLoop::Current().RunFor(length);
    executor->DiscardQueued();
    executor->Close();
    if (late.empty())
        return 0.0;
    std::sort(late.begin(), late.end());
    return late[std::min(late.size() - 1, late.size() * 99 / 100)];
}

// The main window open and at rest for two seconds: CPU of this process as a share of one core,
// and the timer rhythm with the window against the same run headless. With playing true the
// transport runs, so the time display and meters repaint at the window's 25 frames a second.
void MainWindowRun(benchmark::State& state, bool playing)
{
    auto screen = Connect(state);
    if (!screen)
        return;
    RegistryScratch scratch(0);
    zorcore::RefPtr<zorrefapp::RefHost> host(new zorrefapp::RefHost());
    if (playing)
        host->Model().Play();
    screen.reset();
    const double headless = TimerP99(std::chrono::milliseconds(2000));
    screen = Connect(state);
    zorcore::RefPtr<zorrefapp::RefMainWindow> window(new zorrefapp::RefMainWindow(*host, &Quillo::Supplier::Default()));
    window->OS_Open();
    UntilShown(*screen, *window, 0);
    auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    std::function<void()> refresh = [&] {
        window->Refresh();
        executor->PostDelayed(refresh, 40);
    };
    executor->PostDelayed(refresh, 40);
    const std::uint64_t frames = screen->GetFrameCount();
    double cpu = 0.0;
    double withWindow = 0.0;
    for (auto _ : state) {
        const double before = CpuSeconds();
        const Clock::time_point start = Clock::now();
        withWindow = TimerP99(std::chrono::milliseconds(2000));
        cpu = (CpuSeconds() - before) / std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu;
    state.counters["timer_p99_late_ms_headless"] = headless;
    state.counters["timer_p99_late_ms_window"] = withWindow;
    state.counters["frames_per_s"] = static_cast<double>(screen->GetFrameCount() - frames) / 2.0;
    executor->DiscardQueued();
    executor->Close();
    window->OS_Close();
}

void BM_MainWindowIdle(benchmark::State& state)
{
    MainWindowRun(state, false);
}
BENCHMARK(BM_MainWindowIdle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainWindowPlaying(benchmark::State& state)
{
    MainWindowRun(state, true);
}
BENCHMARK(BM_MainWindowPlaying)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

#include <zorui/OS_Dialog.h>

#include "KeepAlive.h"
#include "WindowSystem.h"

#include <zorcore/Executor.h>

#include <algorithm>
#include <chrono>

namespace zorui {

OS_Dialog::OS_Dialog(const zorcore::UString& title, HWND parent) : OS_Window(title, parent) {}

// A running dialog holds a reference to itself until its loop ends, so it is never on the modal
// stack when destroyed.
OS_Dialog::~OS_Dialog() = default;

OS_Dialog* OS_Dialog::GetFrontModal()
{
    auto& stack = WindowSystem::Current().ModalStack();
    return stack.empty() ? nullptr : stack.back();
}

std::size_t OS_Dialog::GetModalDepth()
{
    return WindowSystem::Current().ModalStack().size();
}

void OS_Dialog::EndModal(int response)
{
    if (!running_ || ended_)
        return;
    response_ = response;
    ended_ = true;
}

void OS_Dialog::OS_CloseRequested()
{
    if (running_)
        OS_CancelAfterIdleTimeout();
    else
        OS_Window::OS_CloseRequested();
}

void OS_Dialog::OS_CancelAfterIdleTimeout()
{
    EndModal(2);
}

int OS_Dialog::RunModalLoop()
{
    if (running_)
        return response_; // a dialog runs once at a time
    KeepAlive keep(this);
    WindowSystem& system = WindowSystem::Current();
    zorcore::EventLoop& loop = zorcore::EventLoop::Current();
    running_ = true;
    ended_ = false;
    response_ = 0;
    OS_Open();
    system.ModalStack().push_back(this);
    system.CountModalRun();
    // With the application's hook the run waits in the application's loop, which hands the
    // input on as it comes (nothing here takes it from the queue); decided once per run.
    const bool hooked = static_cast<bool>(system.Hook());
    if (hooked)
        system.SetHookedRun(this, true);

    std::function<void(OS_Dialog&)> script;
    bool hasScript = system.TakeModalScript(script);
    auto idleSince = std::chrono::steady_clock::now();
    std::uint64_t routed = system.RoutedEvents();
    auto leave = [&] {
        auto& stack = system.ModalStack();
        stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
        system.SetHookedRun(this, false);
        OS_Close();
        running_ = false;
    };
    try {
        while (!ended_) {
            // Only what a person does (a script, an input event) counts against the idle
            // timeout: a timer that keeps ticking must not keep a forgotten dialog open.
            bool acted = false;
            if (hasScript) {
                hasScript = false;
                auto run = std::move(script);
                run(*this);
                acted = true;
            } else if (system.DispatchNext()) {
                acted = true;
            } else if (hooked) {
                system.RunHook([this, &system] { return ended_ || system.HasPending(); });
            } else {
                system.WaitForInput(loop, [this] { return ended_; });
            }
            if (system.RoutedEvents() != routed) {
                routed = system.RoutedEvents();
                acted = true;
            }
            const auto now = std::chrono::steady_clock::now();
            if (acted) {
                idleSince = now;
            } else if (system.IdleTimeout() &&
                       now - idleSince > std::chrono::milliseconds(system.IdleTimeout())) {
                system.CountIdleTimeout();
                OS_CancelAfterIdleTimeout();
                if (!ended_) {
                    response_ = 2; // cancel, even when the dialog's own cancel kept it open
                    break;
                }
            }
        }
    } catch (...) {
        leave();
        throw;
    }
    leave();
    return response_;
}

} // namespace zorui

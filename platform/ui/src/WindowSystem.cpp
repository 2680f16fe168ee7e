#include "KeepAlive.h"
#include "WindowSystem.h"

#include <zorui/OS_Dialog.h>

#include <zorcore/Executor.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace zorui {

WindowSystem& WindowSystem::Current()
{
    static thread_local WindowSystem system;
    return system;
}

void WindowSystem::Post(PlatformWindow* window, const Event& event)
{
    queue_.push_back({window, event});
}

void WindowSystem::PostFront(PlatformWindow* window, const Event& event)
{
    queue_.push_front({window, event});
}

bool WindowSystem::Take(QueuedEvent& out)
{
    if (queue_.empty())
        return false;
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

bool WindowSystem::DispatchNext()
{
    QueuedEvent queued{nullptr, KeyboardEvent(kKeyboardEvent_KeyUp, kKeyboardCode_None)};
    if (!Take(queued))
        return false;
    Route(queued);
    return true;
}

void WindowSystem::Route(const QueuedEvent& queued)
{
    OS_Window* window = OS_Window::FromPlatformWindow(queued.window);
    OS_Dialog* front = OS_Dialog::GetFrontModal();
    if (!window || !window->OS_IsOpen() || (front && window != front)) {
        ++dropped_;
        return;
    }
    KeepAlive keep(window);
    ++routed_;
    if (const auto* mouse = std::get_if<MouseEvent>(&queued.event))
        window->DispatchMouseEvent(*mouse);
    else
        window->DispatchKeyboardEvent(std::get<KeyboardEvent>(queued.event));
}

void WindowSystem::WaitForInput(zorcore::EventLoop& loop, const std::function<bool()>& ready)
{
    if (!hook_) {
        if (loop.Poll() == 0)
            loop.RunOneFor(std::chrono::milliseconds(WaitSliceMs()));
        return;
    }
    RunHook([&] { return ready() || HasPending(); });
}

void WindowSystem::RunHook(const std::function<bool()>& ready)
{
    if (!hook_ || ready())
        return;
    // The hook stays ours while it runs, even if the application replaces it meanwhile.
    const ModalLoopHook hook = hook_;
    if (!idleTimeoutMs_) {
        hook(ready);
        return;
    }
    // An idle timeout must be noticed even when nothing happens: a slice's end is an event of
    // the application's loop too.
    auto sliceOver = std::make_shared<bool>(false);
    auto executor = zorcore::AdaptCurrentEventLoopAsExecutor(true);
    executor->PostDelayed([sliceOver] { *sliceOver = true; }, WaitSliceMs());
    hook([&] { return *sliceOver || ready(); });
    executor->Close();
    executor->DiscardQueued();
}

void WindowSystem::SetHookedRun(const OS_Dialog* dialog, bool hooked)
{
    std::erase(hookedRuns_, dialog);
    if (hooked)
        hookedRuns_.push_back(dialog);
}

bool WindowSystem::IsHookedRun(const OS_Dialog* dialog) const
{
    return std::find(hookedRuns_.begin(), hookedRuns_.end(), dialog) != hookedRuns_.end();
}

void SetModalLoopHook(ModalLoopHook hook)
{
    WindowSystem::Current().Hook() = std::move(hook);
}

bool HasModalLoopHook()
{
    return static_cast<bool>(WindowSystem::Current().Hook());
}

bool WindowSystem::TakeModalScript(std::function<void(OS_Dialog&)>& out)
{
    if (scripts_.empty())
        return false;
    out = std::move(scripts_.front());
    scripts_.pop_front();
    return true;
}

} // namespace zorui

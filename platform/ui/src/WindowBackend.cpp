#include <zorui/WindowBackend.h>

#include <zorui/EventQueue.h>
#include <zorui/OS_Window.h>

#include "WindowSystem.h"

namespace zorui {

namespace {
thread_local WindowBackend* t_backend = nullptr;

// A modal run or a drag that is taking events handles them in order; otherwise nobody would.
void DispatchUnlessNested()
{
    if (!WindowBackend::IsEventLoopNested())
        EventQueue::DispatchAll();
}
} // namespace

WindowBackend::~WindowBackend()
{
    if (t_backend == this)
        t_backend = nullptr;
}

bool WindowBackend::CheckForeignWindow(std::uint32_t, std::string&)
{
    return true;
}

bool WindowBackend::SetClipboardText(ClipboardKind, const zorcore::UString&)
{
    return false;
}

bool WindowBackend::RequestClipboardText(ClipboardKind, const std::function<void(const zorcore::UString&)>&)
{
    return false;
}

WindowBackend* WindowBackend::Current()
{
    return t_backend;
}

void WindowBackend::SetCurrent(WindowBackend* backend)
{
    t_backend = backend;
}

void WindowBackend::Deliver(OS_Window& window, const MouseEvent& event)
{
    EventQueue::Post(window, event);
    DispatchUnlessNested();
}

void WindowBackend::Deliver(OS_Window& window, const KeyboardEvent& event)
{
    EventQueue::Post(window, event);
    DispatchUnlessNested();
}

bool WindowBackend::IsEventLoopNested()
{
    WindowSystem& system = WindowSystem::Current();
    // A run waiting in the application's loop takes nothing from the queue itself.
    return (!system.ModalStack().empty() && !system.IsHookedRun(system.ModalStack().back())) ||
           system.DragDepth() > 0;
}

} // namespace zorui

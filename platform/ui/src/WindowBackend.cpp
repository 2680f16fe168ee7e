#include <zorui/WindowBackend.h>

#include <zorui/OS_Window.h>

#include "WindowSystem.h"

namespace zorui {

namespace {
thread_local WindowBackend* t_backend = nullptr;

void DeliverEvent(OS_Window& window, const WindowSystem::Event& event)
{
    WindowSystem& system = WindowSystem::Current();
    system.Post(window.GetPlatformWindow(), event);
    if (!WindowBackend::IsEventLoopNested())
        while (system.DispatchNext()) {
        }
}
} // namespace

WindowBackend::~WindowBackend()
{
    if (t_backend == this)
        t_backend = nullptr;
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
    DeliverEvent(window, event);
}

void WindowBackend::Deliver(OS_Window& window, const KeyboardEvent& event)
{
    DeliverEvent(window, event);
}

bool WindowBackend::IsEventLoopNested()
{
    WindowSystem& system = WindowSystem::Current();
    return !system.ModalStack().empty() || system.DragDepth() > 0;
}

} // namespace zorui

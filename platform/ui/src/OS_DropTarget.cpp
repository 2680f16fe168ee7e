#include <zorui/OS_DropTarget.h>

#include <zorui/OS_Window.h>

namespace zorui {

OS_DropTarget::OS_DropTarget() = default;

OS_DropTarget::~OS_DropTarget()
{
    Unbind();
}

void OS_DropTarget::Bind(OS_Window* window)
{
    Unbind();
    if (!window)
        return;
    window->AttachDropTarget();
    window_ = window->GetPlatformWindow();
}

void OS_DropTarget::Unbind()
{
    // The window may be gone already; its handle tells.
    if (OS_Window* window = OS_Window::FromPlatformWindow(window_))
        window->DetachDropTarget();
    window_ = nullptr;
}

} // namespace zorui

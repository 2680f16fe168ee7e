#include <zorui/EventQueue.h>

#include <zorui/OS_Window.h>

#include "WindowSystem.h"

namespace zorui {

void EventQueue::Post(OS_Window& window, const MouseEvent& event)
{
    WindowSystem::Current().Post(window.GetPlatformWindow(), event);
}

void EventQueue::Post(OS_Window& window, const KeyboardEvent& event)
{
    WindowSystem::Current().Post(window.GetPlatformWindow(), event);
}

std::uint32_t EventQueue::NextSequence()
{
    return WindowSystem::Current().NextSequence();
}

void EventQueue::DispatchAll()
{
    WindowSystem& system = WindowSystem::Current();
    while (system.DispatchNext()) {
    }
}

void EventQueue::AddModalScript(std::function<void(OS_Dialog&)> script)
{
    WindowSystem::Current().AddModalScript(std::move(script));
}

std::size_t EventQueue::PendingModalScripts()
{
    return WindowSystem::Current().PendingModalScripts();
}

void EventQueue::ClearModalScripts()
{
    WindowSystem::Current().ClearModalScripts();
}

void EventQueue::SetIdleTimeout(std::uint32_t ms)
{
    WindowSystem::Current().SetIdleTimeout(ms);
}

std::uint32_t EventQueue::IdleTimeout()
{
    return WindowSystem::Current().IdleTimeout();
}

std::uint32_t EventQueue::IdleTimeouts()
{
    return WindowSystem::Current().IdleTimeouts();
}

} // namespace zorui

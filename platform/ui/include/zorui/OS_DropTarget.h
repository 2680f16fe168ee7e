#pragma once

#include <zorui/Export.h>
#include <zorui/PlatformWindow.h>

namespace zorui {

class OS_Window;

// Registers a window as a drop target with the window system: drags reach the window's nodes
// (those that take drops) only while one is bound to it. Unbinds itself when destroyed.
class ZORUI_API OS_DropTarget {
public:
    OS_DropTarget();
    ~OS_DropTarget();
    OS_DropTarget(const OS_DropTarget&) = delete;
    OS_DropTarget& operator=(const OS_DropTarget&) = delete;

    void Bind(OS_Window* window);
    void Unbind();
    bool IsBound() const { return window_ != nullptr; }

private:
    PlatformWindow* window_ = nullptr;
};

} // namespace zorui

#pragma once

#include <zorui/Export.h>
#include <zorui/KeyboardEvent.h>
#include <zorui/MouseEvent.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zorui {

class OS_Dialog;
class OS_Window;

// The seam through which whatever plays the user (the test driver, a window backend) feeds
// input to the calling thread's windows. Events go through the same queue, modal blocking,
// hit-testing and focus as all input; the window system behind it stays the toolkit's own.
class ZORUI_API EventQueue {
public:
    EventQueue() = delete;

    static void Post(OS_Window& window, const MouseEvent& event);
    static void Post(OS_Window& window, const KeyboardEvent& event);
    // A fresh sequence number for the PlatformEvent of a mouse event.
    static std::uint32_t NextSequence();
    // Handles every queued event; returns when the queue is empty.
    static void DispatchAll();

    // Work the next modal run to start does once, inside its loop (first in, first out).
    static void AddModalScript(std::function<void(OS_Dialog&)> script);
    static std::size_t PendingModalScripts();
    static void ClearModalScripts();

    // When non-zero, a modal run or a drag that gets no input for this long ends with Cancel.
    static void SetIdleTimeout(std::uint32_t ms);
    static std::uint32_t IdleTimeout();
    // Modal runs and drags that ended that way on this thread.
    static std::uint32_t IdleTimeouts();
};

} // namespace zorui

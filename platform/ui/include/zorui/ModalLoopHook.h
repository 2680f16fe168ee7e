#pragma once

#include <zorui/Export.h>

#include <functional>

namespace zorui {

// Runs the application's own event loop (a nested one: Qt's QEventLoop, a GTK main loop
// iteration, a poll() loop) until done() is true, checking it after each event the loop has
// handled. done() only turns true inside work that the application's loop runs (the thread's
// zorcore loop dispatched from it, an X event forwarded to the toolkit, a call the
// application makes), so a loop that checks after each event never waits past it.
using ModalLoopHook = std::function<void(const std::function<bool()>& done)>;

// Installs (or, with an empty function, removes) the calling thread's hook. While one is
// installed, a modal run (RunModal) waits inside it instead of turning the thread's zorcore
// loop itself, as a rule in one call for the whole run (input then reaches the dialog as the
// application's loop delivers it), and a drag waits inside it for each next event: the
// application's windows keep repainting and its timers keep firing while a panel is modal.
// Runs nest: a dialog opened from a modal one calls the hook again, inside the first call. The application keeps its other windows from taking
// input meanwhile, as a platform modal dialog would (the panel itself is modal and transient
// for its parent on the screen). The runs' results are the same either way. For the library's
// work to go on meanwhile the application's loop must run it: the wake descriptor of
// zorcore::EventLoop, and the X connection (its own descriptor among the watched ones, or the
// application's connection with its events forwarded to the window backend).
ZORUI_API void SetModalLoopHook(ModalLoopHook hook);
ZORUI_API bool HasModalLoopHook();

} // namespace zorui

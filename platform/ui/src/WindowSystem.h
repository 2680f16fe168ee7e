#pragma once

#include <zorui/Export.h>
#include <zorui/KeyboardEvent.h>
#include <zorui/MouseEvent.h>
#include <zorui/ModalLoopHook.h>
#include <zorui/PlatformWindow.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <variant>
#include <vector>

namespace zorcore {
class EventLoop;
}

namespace zorui {

class OS_Dialog;
class OS_Window;

// The behind-the-scenes half of a native handle.
struct PlatformWindow {
    OS_Window* owner = nullptr;
    std::uint32_t foreignX11 = 0; // set only on the handles of ForeignX11Window
};

// The headless window system of one thread: a queue of input events addressed to windows, fed
// through EventQueue by the test driver (or anything else that plays the user), and the stack
// of modal runs. Internal to the toolkit: not exported.
// Events to a window other than the front modal dialog are dropped, as a modal run blocks
// the other windows.
class WindowSystem {
public:
    using Event = std::variant<MouseEvent, KeyboardEvent>;
    struct QueuedEvent {
        PlatformWindow* window;
        Event event;
    };

    static WindowSystem& Current();

    void Post(PlatformWindow* window, const Event& event);
    void PostFront(PlatformWindow* window, const Event& event);
    bool HasPending() const { return !fQueue.empty(); }
    // Removes the next event; false when there is none.
    bool Take(QueuedEvent& out);
    // Takes and routes the next event; false when there was none.
    bool DispatchNext();
    void Route(const QueuedEvent& queued);
    std::uint32_t NextSequence() { return ++fSequence; }
    std::uint32_t DroppedEvents() const { return fDropped; }

    // Modal runs.
    std::vector<OS_Dialog*>& ModalStack() { return fModal; }
    // How many modal runs have started on this thread.
    std::uint32_t ModalRunsStarted() const { return fModalRuns; }
    void CountModalRun() { ++fModalRuns; }
    // Work a modal run does once, right after it starts (the driver's scripts), first in first out.
    void AddModalScript(std::function<void(OS_Dialog&)> script) { fScripts.push_back(std::move(script)); }
    bool TakeModalScript(std::function<void(OS_Dialog&)>& out);
    std::size_t PendingModalScripts() const { return fScripts.size(); }
    void ClearModalScripts() { fScripts.clear(); }
    // When non-zero, a modal run that has had no input (script or event) for this long ends
    // with Cancel (a script that forgot to close its dialog must not hang the tests, even
    // while timers tick).
    void SetIdleTimeout(std::uint32_t ms) { fIdleTimeoutMs = ms; }
    std::uint32_t IdleTimeout() const { return fIdleTimeoutMs; }
    void CountIdleTimeout() { ++fIdleTimeouts; }
    std::uint32_t IdleTimeouts() const { return fIdleTimeouts; }
    // A drag session takes events from the queue itself while it runs.
    std::uint32_t DragDepth() const { return fDragDepth; }
    void EnterDrag() { ++fDragDepth; }
    void LeaveDrag() { --fDragDepth; }
    // How long a modal run or a drag waits for work before looking at its queue again: short
    // while a driver's idle timeout must be noticed, else long (input and timers wake it).
    std::uint32_t WaitSliceMs() const { return fIdleTimeoutMs ? 5u : 200u; }
    // What a modal run or a drag does while it has nothing to handle: turns the thread's
    // loop for a while, or, with the application's hook installed, runs the application's
    // loop until ready() (or, while an idle timeout is set, the next slice to look at it).
    void WaitForInput(zorcore::EventLoop& loop, const std::function<bool()>& ready);
    // Runs the application's hook until ready() (or, while an idle timeout is set, the next
    // slice to look at it).
    void RunHook(const std::function<bool()>& ready);
    ModalLoopHook& Hook() { return fHook; }
    // Modal runs that wait in the application's hook: input to them is handled as it is
    // delivered, not taken from the queue by the run.
    void SetHookedRun(const OS_Dialog* dialog, bool hooked);
    bool IsHookedRun(const OS_Dialog* dialog) const;
    // Events handed to a window so far (for a run's idle timeout).
    std::uint64_t RoutedEvents() const { return fRouted; }

private:
    std::deque<QueuedEvent> fQueue;
    std::vector<OS_Dialog*> fModal;
    std::deque<std::function<void(OS_Dialog&)>> fScripts;
    std::uint32_t fSequence = 0;
    std::uint32_t fDropped = 0;
    std::uint32_t fModalRuns = 0;
    std::uint32_t fIdleTimeoutMs = 0;
    std::uint32_t fIdleTimeouts = 0;
    std::uint32_t fDragDepth = 0;
    ModalLoopHook fHook;
    std::vector<const OS_Dialog*> fHookedRuns;
    std::uint64_t fRouted = 0;
};

} // namespace zorui

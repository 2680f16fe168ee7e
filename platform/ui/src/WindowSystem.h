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
    bool HasPending() const { return !queue_.empty(); }
    // Removes the next event; false when there is none.
    bool Take(QueuedEvent& out);
    // Takes and routes the next event; false when there was none.
    bool DispatchNext();
    void Route(const QueuedEvent& queued);
    std::uint32_t NextSequence() { return ++sequence_; }
    std::uint32_t DroppedEvents() const { return dropped_; }

    // Modal runs.
    std::vector<OS_Dialog*>& ModalStack() { return modal_; }
    // How many modal runs have started on this thread.
    std::uint32_t ModalRunsStarted() const { return modalRuns_; }
    void CountModalRun() { ++modalRuns_; }
    // Work a modal run does once, right after it starts (the driver's scripts), first in first out.
    void AddModalScript(std::function<void(OS_Dialog&)> script) { scripts_.push_back(std::move(script)); }
    bool TakeModalScript(std::function<void(OS_Dialog&)>& out);
    std::size_t PendingModalScripts() const { return scripts_.size(); }
    void ClearModalScripts() { scripts_.clear(); }
    // When non-zero, a modal run that has had no input (script or event) for this long ends
    // with Cancel (a script that forgot to close its dialog must not hang the tests, even
    // while timers tick).
    void SetIdleTimeout(std::uint32_t ms) { idleTimeoutMs_ = ms; }
    std::uint32_t IdleTimeout() const { return idleTimeoutMs_; }
    void CountIdleTimeout() { ++idleTimeouts_; }
    std::uint32_t IdleTimeouts() const { return idleTimeouts_; }
    // A drag session takes events from the queue itself while it runs.
    std::uint32_t DragDepth() const { return dragDepth_; }
    void EnterDrag() { ++dragDepth_; }
    void LeaveDrag() { --dragDepth_; }
    // How long a modal run or a drag waits for work before looking at its queue again: short
    // while a driver's idle timeout must be noticed, else long (input and timers wake it).
    std::uint32_t WaitSliceMs() const { return idleTimeoutMs_ ? 5u : 200u; }
    // What a modal run or a drag does while it has nothing to handle: turns the thread's
    // loop for a while, or, with the application's hook installed, runs the application's
    // loop until ready() (or, while an idle timeout is set, the next slice to look at it).
    void WaitForInput(zorcore::EventLoop& loop, const std::function<bool()>& ready);
    // Runs the application's hook until ready() (or, while an idle timeout is set, the next
    // slice to look at it).
    void RunHook(const std::function<bool()>& ready);
    ModalLoopHook& Hook() { return hook_; }
    // Modal runs that wait in the application's hook: input to them is handled as it is
    // delivered, not taken from the queue by the run.
    void SetHookedRun(const OS_Dialog* dialog, bool hooked);
    bool IsHookedRun(const OS_Dialog* dialog) const;
    // Events handed to a window so far (for a run's idle timeout).
    std::uint64_t RoutedEvents() const { return routed_; }

private:
    std::deque<QueuedEvent> queue_;
    std::vector<OS_Dialog*> modal_;
    std::deque<std::function<void(OS_Dialog&)>> scripts_;
    std::uint32_t sequence_ = 0;
    std::uint32_t dropped_ = 0;
    std::uint32_t modalRuns_ = 0;
    std::uint32_t idleTimeoutMs_ = 0;
    std::uint32_t idleTimeouts_ = 0;
    std::uint32_t dragDepth_ = 0;
    ModalLoopHook hook_;
    std::vector<const OS_Dialog*> hookedRuns_;
    std::uint64_t routed_ = 0;
};

} // namespace zorui

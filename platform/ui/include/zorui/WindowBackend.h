#pragma once

#include <zorui/Clipboard.h>
#include <zorui/Export.h>
#include <zorui/KeyboardEvent.h>
#include <zorui/MouseEvent.h>

#include <cstdint>
#include <functional>
#include <string>

namespace zorui {

class OS_Window;
class UI_Popup;

// What puts the toolkit's windows on a real screen. Without one (the default, and what tests
// use) every window is headless: events come only from the test driver and pictures are
// rendered to PNG. A backend is installed per thread, the UI thread's, and is told when
// windows open, close and need painting; it hands the user's input back through Deliver.
class ZORUI_API WindowBackend {
public:
    virtual ~WindowBackend();

    // The calling thread's backend; null when headless.
    static WindowBackend* Current();
    // Installs (or with null removes) the calling thread's backend; not owned.
    static void SetCurrent(WindowBackend* backend);

    virtual void WindowOpened(OS_Window& window) = 0;
    virtual void WindowClosed(OS_Window& window) = 0;
    // Some node of the open window changed its look.
    virtual void WindowInvalidated(OS_Window& window) = 0;
    // A popup's menu opened in (or closed from) the window. A backend that shows menus in
    // windows of their own returns true from MenuOpened; the window then leaves the menu out
    // of its own drawing.
    virtual bool MenuOpened(OS_Window& window, UI_Popup& popup) = 0;
    virtual void MenuClosed(OS_Window& window, UI_Popup& popup) = 0;
    // Whether an X11 id names a window the backend can place panels over; false with the
    // reason when not. The default (a backend without X) takes every id.
    virtual bool CheckForeignWindow(std::uint32_t xid, std::string& whyNot);
    // The window system's clipboards (Clipboard). A backend without them returns false and the
    // toolkit keeps the text itself; RequestClipboardText that returns true calls done later
    // (or at once), exactly once unless the backend goes away first.
    virtual bool SetClipboardText(ClipboardKind kind, const zorcore::UString& text);
    virtual bool RequestClipboardText(ClipboardKind kind, const std::function<void(const zorcore::UString&)>& done);

    // For backends: hands the user's input to a window through EventQueue, with the same
    // modal blocking and routing as the test driver's events. Handled at once unless a modal run
    // or a drag is taking events itself (it then handles them in order).
    static void Deliver(OS_Window& window, const MouseEvent& event);
    static void Deliver(OS_Window& window, const KeyboardEvent& event);
    // Whether a modal run or a drag is taking events from the queue right now.
    static bool IsEventLoopNested();
};

} // namespace zorui

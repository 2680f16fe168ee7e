#pragma once

#include <zorui/PlatformWindow.h>
#include <zorui/WindowBackend.h>
#include <zorui/x11/Export.h>

#include <cstdint>
#include <memory>
#include <string>

typedef struct xcb_connection_t xcb_connection_t;

namespace Quillo {
class ImageSurface;
}

namespace zorui {

class OS_Window;

// The toolkit's windows on an X server, over xcb. Each open window becomes a top-level X
// window (dialogs transient for their parent, the toolkit's own or the application's named by
// ForeignX11Window, placed over it and modal while they run), each open popup menu
// an override-redirect window placed fully on the screen. Windows paint the same Quillo
// picture the PNG renderer makes, through Cairo's xcb surface; the keyboard is read through
// xkbcommon. The connection is one more descriptor of the thread's event loop, so timers,
// sockets and modal runs share that loop and nothing polls.
//
// Made on the UI thread; while it lives it is that thread's window backend.
class ZORUI_X11_API X11WindowSystem : public WindowBackend {
public:
    // display: an X display name, or empty for $DISPLAY. IsConnected tells whether it worked;
    // a system that did not connect installs nothing, so the toolkit stays headless.
    explicit X11WindowSystem(const std::string& display = {});
    // On the application's own X connection (Qt's, for one), so that the panels open no second
    // one. The connection stays the application's: it must outlive this object, and since the
    // application reads every event on it, it hands each to HandleEvent (with Qt: a
    // QAbstractNativeEventFilter for "xcb_generic_event_t"). Its descriptor is not watched.
    X11WindowSystem(xcb_connection_t* connection, int screenNumber);
    ~X11WindowSystem() override;
    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    bool IsConnected() const;
    // With the application's connection: handles an event read from it (an
    // xcb_generic_event_t*) when it is about one of the panels' windows. True when the
    // application should drop it (it was the panels' alone); keyboard-map events are handled
    // and left to the application as well. False for every event on a connection of our own.
    bool HandleEvent(const void* xcbGenericEvent);
    bool UsesApplicationConnection() const;
    // Why the connection failed (empty when connected).
    const std::string& GetError() const;
    // Screen pixels per unit of the toolkit's windows: ZORUI_SCALE when set (1 to 4), else the
    // X resources' Xft.dpi over 96 (in quarters), else 1. At 2 every window is twice as large
    // and drawn at that size, sharp; input points are turned back into the toolkit's units.
    float GetScale() const;
    int GetScreenWidth() const;
    int GetScreenHeight() const;

    // The X window of an open toolkit window, of its open menu; 0 when there is none.
    std::uint32_t GetNativeWindow(const OS_Window& window) const;
    // The same for a native handle (what a plug-in's settings dialog is given as its parent).
    std::uint32_t GetNativeWindow(HWND handle) const;
    std::uint32_t GetMenuNativeWindow(const OS_Window& window) const;
    // Whether the server has put the window on the screen (it then has the keyboard).
    bool IsMapped(const OS_Window& window) const;
    // Where the window's top-left corner is on the screen, from the server.
    bool GetScreenOrigin(const OS_Window& window, int& x, int& y) const;

    // Paints what needs painting and handles every event the server has sent, then waits
    // until the server has done everything asked of it.
    void Sync();
    // What the server shows: the window's pixels (a screenshot of it), or the whole screen.
    // Null when the window is not on the screen.
    std::unique_ptr<Quillo::ImageSurface> CaptureWindow(const OS_Window& window);
    std::unique_ptr<Quillo::ImageSurface> CaptureScreen();
    std::unique_ptr<Quillo::ImageSurface> CaptureNativeWindow(std::uint32_t window);

    // For benchmarks and tests: a press and release of the key that types the X keysym
    // (e.g. 0x61 'a', 0xff08 BackSpace) sent through the server to the window, which hears it
    // as it hears the keyboard. False when no key of the layout gives it.
    bool SendKey(const OS_Window& window, std::uint32_t keysym);

    // Frames sent to the server so far (each window painted counts one).
    std::uint64_t GetFrameCount() const;

    // WindowBackend
    void WindowOpened(OS_Window& window) override;
    void WindowClosed(OS_Window& window) override;
    void WindowInvalidated(OS_Window& window) override;
    bool MenuOpened(OS_Window& window, UI_Popup& popup) override;
    void MenuClosed(OS_Window& window, UI_Popup& popup) override;
    bool CheckForeignWindow(std::uint32_t xid, std::string& whyNot) override;
    bool SetClipboardText(ClipboardKind kind, const zorcore::UString& text) override;
    bool RequestClipboardText(ClipboardKind kind, const std::function<void(const zorcore::UString&)>& done) override;

private:
    void Connect(xcb_connection_t* connection, int screenNumber);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zorui

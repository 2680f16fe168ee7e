#pragma once

#include <zorui/Export.h>

#include <cstdint>
#include <string>

namespace zorui {

// The native window handle of this platform: opaque to everyone but the toolkit. Each
// OS_Window owns one for its lifetime; ForeignX11Window makes one that names another
// toolkit's window.
struct PlatformWindow;

// The name the panels use for a native window handle.
using HWND = PlatformWindow*;

// A handle for a window the toolkit did not make (the embedding application's own top-level
// window), named by its X11 id, to pass wherever a parent window is taken. A panel opened with
// it is transient for that window, placed centred over it, and modal to it while it runs
// modally. The toolkit owns the handle: one per id, valid until the process ends, never to be
// freed. Null (with the reason in whyNot) for id 0 or, while a window backend is installed on
// the calling thread, for an id that names no window on its display.
ZORUI_API PlatformWindow* ForeignX11Window(std::uint32_t xid, std::string* whyNot = nullptr);

// The X11 id a handle of ForeignX11Window names; 0 for any other handle (the toolkit's own
// windows' handles, null, or a pointer the toolkit never handed out).
ZORUI_API std::uint32_t GetForeignX11Window(const PlatformWindow* handle);

} // namespace zorui

#pragma once

namespace zorui {

// The native window handle of this platform: opaque to everyone but the toolkit. Each
// OS_Window owns one for its lifetime.
struct PlatformWindow;

// The name the panels use for a native window handle.
using HWND = PlatformWindow*;

} // namespace zorui

#pragma once

#include "X11TestSupport.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace xtest {

// A screen test with an application of another toolkit beside the panels: a plain top-level
// window on an X connection of its own, and that application's loop (poll() over its own
// descriptors and the toolkit thread's wake descriptor).
class ApplicationTest : public ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    xcb_window_t CreateWindow(int x, int y, int w, int h);
    // The server has done everything the application asked.
    void Sync();
    xcb_atom_t Atom(const char* name);
    // A property of 32-bit values (windows, atoms) as a window manager reads it.
    std::vector<std::uint32_t> Property(xcb_window_t window, const char* name);
    void Origin(xcb_window_t window, int& x, int& y);

    // The application's loop, until done() or about thirty seconds: its timer ticks every
    // 10 ms (onTick runs then), its window is exposed afresh on each tick and it counts the
    // exposes it reads; the toolkit's work runs when the wake descriptor says so.
    void RunApplicationLoop(const std::function<bool()>& done, const std::function<void()>& onTick = {});

    // When set, the loop hands each event it reads to it first; true: not the application's.
    std::function<bool(xcb_generic_event_t*)> forward;

    xcb_connection_t* app = nullptr;
    xcb_window_t root = 0;
    xcb_window_t appWindow = 0;
    int timer = -1; // the application's own timer, from SetUp on
    int ticks = 0;
    int exposes = 0;
};

} // namespace xtest

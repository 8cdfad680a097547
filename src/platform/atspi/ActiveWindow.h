#pragma once

#include <unordered_map>
#include <xcb/xcb.h>

// The program in front: the owner of the window manager's active window (_NET_ACTIVE_WINDOW),
// known by its _NET_WM_PID. A connection of its own, so the answer does not depend on the events
// Qt has read. Both answers are kept and the server tells when they go stale: a PropertyNotify on
// the root window when the window manager activates another window (long before a person presses
// the hot key there), a DestroyNotify when a window goes (before its id can be handed out again).
// A read then costs no round trip at all unless something changed.
class ActiveWindow {
public:
    ActiveWindow();
    ~ActiveWindow();
    ActiveWindow(const ActiveWindow &) = delete;
    ActiveWindow &operator=(const ActiveWindow &) = delete;

    // 0 when there is no display, no active window or the window names no process.
    unsigned processId();

private:
    xcb_window_t activeWindow();
    unsigned windowPid(xcb_window_t window);
    void handleEvents();

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t netActiveWindow_ = XCB_NONE;
    xcb_atom_t netWmPid_ = XCB_NONE;
    std::unordered_map<xcb_window_t, unsigned> pids_;
    xcb_window_t active_ = XCB_NONE;
    bool activeKnown_ = false;
};

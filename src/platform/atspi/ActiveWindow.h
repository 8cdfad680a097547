#pragma once

#include <unordered_map>
#include <xcb/xcb.h>

// The program in front: the owner of the window manager's active window (_NET_ACTIVE_WINDOW),
// known by its _NET_WM_PID. A connection of its own, so the answer does not depend on the events
// Qt has read. A window's process never changes, so it is kept until the window is destroyed
// (its DestroyNotify arrives before the reply that follows it): one round trip per read.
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
    void forgetDestroyedWindows();

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t netActiveWindow_ = XCB_NONE;
    xcb_atom_t netWmPid_ = XCB_NONE;
    std::unordered_map<xcb_window_t, unsigned> pids_;
};

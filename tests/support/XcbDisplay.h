#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// Plain xcb for test and benchmark probes that watch the X server from outside the program.
// Header only: its users link xcb themselves.

// A reply of xcb, freed with the C allocator as xcb asks.
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> xcbReply(T *reply)
{
    return XcbReply<T>(reply, &std::free);
}

// Connects to $DISPLAY and finds its screen's root window. On failure the connection has an
// error (xcb_connection_has_error) and root is left alone; either way the caller disconnects.
inline xcb_connection_t *xcbConnectDisplay(xcb_window_t &root)
{
    int screen = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c))
        return c;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen; ++i)
        xcb_screen_next(&it);
    root = it.data->root;
    return c;
}

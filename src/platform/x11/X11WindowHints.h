#pragma once

#include "platform/WindowHints.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <xcb/xcb.h>

// EWMH states and requests, the compositor's selection and the input focus, on the toolkit's own
// X connection. See README.md.
class X11WindowHints : public WindowHints {
public:
    // screen: the display's default screen, whose compositing manager counts; none when the
    // toolkit has no Xlib display to tell it.
    X11WindowHints(xcb_connection_t *connection, std::optional<int> screen);

    bool connected() const override { return true; }
    void keepOffTaskbarAndPager(WindowId window) override;
    void dropGroupOwner(WindowId window) override;
    bool compositorRunning() override;
    void sendOpacityNow() override;
    void leaveStayOnTopBand(WindowId window) override;
    std::optional<FrameMargins> frameMargins(WindowId window, std::chrono::milliseconds wait) override;
    void giveInputFocus(WindowId window) override;

private:
    // A request to the window manager about one of our windows: a client message to the root.
    void tellWindowManager(xcb_window_t window, std::string_view message,
                           const std::array<std::uint32_t, 5> &data);
    std::optional<FrameMargins> frameExtents(xcb_window_t window, xcb_atom_t property);

    xcb_connection_t *connection_;
    std::optional<int> screen_;
};

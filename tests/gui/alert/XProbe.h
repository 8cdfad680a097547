#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

// A client of its own that looks at the X server as the window manager and other programs see
// it: what reached the server, not what the toolkit believes.
class XProbe {
public:
    XProbe();
    ~XProbe();
    XProbe(const XProbe &) = delete;
    XProbe &operator=(const XProbe &) = delete;

    xcb_window_t root() const { return root_; }

    // A 32-bit property's values (CARDINAL, WINDOW, ATOM); empty when it is absent.
    std::vector<std::uint32_t> values(xcb_window_t window, const char *property) const;
    // The names of the atoms in an ATOM-list property (_NET_WM_STATE, _NET_WM_WINDOW_TYPE).
    QStringList atomNames(xcb_window_t window, const char *property) const;
    // _NET_WM_WINDOW_OPACITY as a fraction; 1 when the property is absent.
    double opacity(xcb_window_t window) const;

    xcb_window_t activeWindow() const;
    xcb_window_t inputFocus() const;
    // The window manager's work area of the first desktop.
    QRect workArea() const;
    // The window's place on the screen (client area) and whether it is mapped and viewable.
    QRect geometry(xcb_window_t window) const;
    bool viewable(xcb_window_t window) const;
    // The frame the window manager put around the window (its ancestor just below the root).
    xcb_window_t frameOf(xcb_window_t window) const;
    // Managed windows, bottom to top.
    std::vector<xcb_window_t> stacking() const;
    // Viewable managed windows whose title is the given text.
    std::vector<xcb_window_t> viewableNamed(const QString &title) const;
    QString title(xcb_window_t window) const;
    // Whether a compositing manager runs on the first screen (owns _NET_WM_CM_S0).
    bool compositorRunning() const;

private:
    xcb_atom_t atom(const char *name) const;

    xcb_connection_t *c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
};

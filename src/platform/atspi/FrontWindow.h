#pragma once

#include <optional>
#include <string>

// Which window is in front by the "window:activate" and "window:deactivate" reports of the
// programs on the accessibility bus. They come for X11 and Wayland windows alike, where the
// window manager's _NET_ACTIVE_WINDOW knows only the X11 ones.
//
// The window in front is the one last activated, until that same window is deactivated. Reports
// of different programs come over different connections, so the deactivation of the window left
// may arrive after the activation of the one taken: it must not clear the newer one. A window
// that is deactivated with no activation after it means the front is a window that reports
// nothing (a program off the bus): then nothing is known.
class FrontWindow {
public:
    struct Window {
        std::string application;   // the program's unique bus name, never handed out twice
        std::string path;   // the window's object path there
        bool operator==(const Window &) const = default;
    };

    void activated(const Window &window);
    void deactivated(const Window &window);
    // The program has left the bus: its window is gone, with or without a deactivation report.
    void applicationLeft(const std::string &application);

    // Empty when nothing is known.
    const std::optional<Window> &front() const { return front_; }

private:
    std::optional<Window> front_;
};

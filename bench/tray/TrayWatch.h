#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <xcb/xcb.h>

// Watches the tray host (trayer's "panel" window) for a process's icon, as an X client of its
// own: structure events, no polling of the window tree. A tray icon starts as a top-level window
// and the host reparents it into its panel, then maps it there; that mapping is the moment the
// icon is up.
class TrayWatch {
public:
    using Clock = std::chrono::steady_clock;

    TrayWatch();
    ~TrayWatch();
    TrayWatch(const TrayWatch &) = delete;
    TrayWatch &operator=(const TrayWatch &) = delete;

    // Empty when the display and the tray host were found, otherwise why not.
    const std::string &error() const { return error_; }

    // Forgets the last icon; call before the process is spawned.
    void expect(pid_t pid);
    // When the icon window of the expected process was mapped inside the panel.
    std::optional<Clock::time_point> waitForIcon(Clock::time_point deadline);
    // Whether that icon window was destroyed before the deadline.
    bool waitForIconGone(Clock::time_point deadline);

private:
    bool pumpUntil(const std::function<bool()> &done, Clock::time_point deadline);
    void handle(const xcb_generic_event_t *event, Clock::time_point received);
    void adoptIcon(xcb_window_t window, Clock::time_point received);
    bool insidePanel(xcb_window_t window);
    std::optional<unsigned> windowPid(xcb_window_t window);
    xcb_window_t findPanel(xcb_window_t window, int depth);
    bool isPanel(xcb_window_t window);
    xcb_atom_t atom(const char *name);

    xcb_connection_t *c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t panel_ = XCB_NONE;
    xcb_atom_t netWmPid_ = XCB_NONE;
    std::string error_;

    pid_t expected_ = 0;
    xcb_window_t icon_ = XCB_NONE;
    std::optional<Clock::time_point> mappedAt_;
    bool gone_ = false;
};

#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

// The thickness of a window manager's frame on each side of a window's client area, in pixels.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const FrameMargins &, const FrameMargins &) = default;
};

// What the alert and the input box ask of the window manager and the display server beyond what
// the toolkit offers. Windows are native window ids (QWidget::winId()). Plain C++ like the other
// platform interfaces.
class WindowHints {
public:
    using WindowId = std::uintptr_t;

    virtual ~WindowHints() = default;

    // Whether these hints reach a window system at all. The ones that do nothing say no: a
    // caller may then skip what it does only for their sake, such as waiting for an effect.
    virtual bool connected() const = 0;

    // Keeps the window off the task bar and the pager. Call it while the window is hidden: the
    // toolkit adds its own states to these when it shows the window.
    virtual void keepOffTaskbarAndPager(WindowId window) = 0;
    // Makes the window belong to no other window: the toolkit gives a tool window without a
    // parent the whole application as its owner. Call it once the window is shown.
    virtual void dropGroupOwner(WindowId window) = 0;
    // Whether a compositing manager runs, that is whether a window's opacity shows at all.
    virtual bool compositorRunning() = 0;
    // Sends an opacity just set through the toolkit (QWidget::setWindowOpacity) on its way at
    // once; the toolkit leaves it waiting for the next unrelated request.
    virtual void sendOpacityNow() = 0;
    // Asks the window manager to take the shown window out of the stay-on-top band; it stays
    // where it is, above the ordinary windows, until something else covers it.
    virtual void leaveStayOnTopBand(WindowId window) = 0;
    // The frame the window manager will put around the window, asked for before the window is
    // first shown (the toolkit learns it only once the window is framed); nothing when the
    // window manager gives no answer within wait.
    virtual std::optional<FrameMargins> frameMargins(WindowId window, std::chrono::milliseconds wait) = 0;
    // Gives the shown window the keyboard focus directly, for when the window manager would not
    // activate it.
    virtual void giveInputFocus(WindowId window) = 0;
};

// The platform's hints. Without a connection to an X server (the offscreen platform of some
// tests) they do nothing, see no compositor and learn no frame.
std::unique_ptr<WindowHints> createWindowHints();

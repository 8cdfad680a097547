#pragma once

#include <QSocketNotifier>
#include <chrono>
#include <memory>

struct wl_display;

// Dispatches a Wayland connection's events from the Qt event loop: a socket notifier on the
// connection's descriptor and libwayland's prepare_read / read_events / dispatch_pending
// sequence, so that no other reader of the connection can miss a wake-up. The listeners run
// inside the dispatch: they record what arrived and post anything more to the event loop.
class WaylandEventPump {
public:
    using Clock = std::chrono::steady_clock;

    explicit WaylandEventPump(wl_display *display);
    ~WaylandEventPump();
    WaylandEventPump(const WaylandEventPump &) = delete;
    WaylandEventPump &operator=(const WaylandEventPump &) = delete;

    // Sends the requests made so far, and every event that answers them is dispatched when this
    // returns true: the compositor has handled them. False when the connection failed or the
    // compositor did not answer before the deadline.
    bool roundTrip(Clock::time_point deadline);
    // Sends the requests made so far without waiting.
    void flush();
    bool failed() const;

private:
    void readable();
    bool readOnce(int timeoutMs);

    wl_display *display_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

#include "platform/wayland/WaylandEventPump.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <wayland-client.h>

WaylandEventPump::WaylandEventPump(wl_display *display) : display_(display)
{
    notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readable(); });
}

WaylandEventPump::~WaylandEventPump() = default;

bool WaylandEventPump::failed() const
{
    return wl_display_get_error(display_) != 0;
}

void WaylandEventPump::flush()
{
    // A full socket (EAGAIN) is sent by the next flush; the notifier keeps events coming.
    wl_display_flush(display_);
}

// One read of the socket: events already queued are dispatched first (prepare_read refuses while
// there are any), then the socket is read when it has data within timeoutMs and what it brought
// is dispatched. False when the connection failed.
bool WaylandEventPump::readOnce(int timeoutMs)
{
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0)
            return false;
    }
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        return false;
    }
    pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
    const int ready = ::poll(&fd, 1, timeoutMs);
    if (ready <= 0) {
        wl_display_cancel_read(display_);
        return ready == 0 || errno == EINTR;
    }
    if (wl_display_read_events(display_) < 0)
        return false;
    return wl_display_dispatch_pending(display_) >= 0;
}

void WaylandEventPump::readable()
{
    if (!readOnce(0) || failed()) {
        // The compositor went away or dropped us: the descriptor would stay readable for ever.
        notifier_->setEnabled(false);
        return;
    }
    flush();   // requests a listener made
}

bool WaylandEventPump::roundTrip(Clock::time_point deadline)
{
    bool done = false;
    static const wl_callback_listener listener = {
        [](void *data, wl_callback *, uint32_t) { *static_cast<bool *>(data) = true; }};
    wl_callback *callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &listener, &done);
    bool ok = true;
    for (;;) {
        if (wl_display_dispatch_pending(display_) < 0) {
            ok = false;
            break;
        }
        if (done)
            break;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !readOnce(int(std::min<long long>(left, 1000))) || failed()) {
            ok = false;
            break;
        }
    }
    // Destroyed unanswered: a late answer is dropped by libwayland, never written to `done`.
    wl_callback_destroy(callback);
    return ok && done;
}

#pragma once

#include <chrono>
#include <memory>

class QSocketNotifier;

// libatspi hands its events over through the default GLib main context, which Qt's GLib event
// dispatcher (its default on Linux) runs along with everything else. Without it (QT_NO_GLIB=1, or
// a build without GLib) nobody would: then a socket notifier on the accessibility bus runs the
// context whenever traffic comes, and drain() runs it once more before a read.
class EventPump {
public:
    EventPump();
    ~EventPump();
    EventPump(const EventPump &) = delete;
    EventPump &operator=(const EventPump &) = delete;

    bool qtRunsGlib() const { return qtRunsGlib_; }

    // Hands queued events to their callbacks when Qt does not (a no-op under the GLib dispatcher).
    void drain();

    // Waits up to timeout for traffic on the accessibility bus and moves what came into libatspi's
    // queue, without running anything else of the program; the next libatspi call delivers it.
    void waitForTraffic(std::chrono::milliseconds timeout);

private:
    static void runDefaultContext();

    bool qtRunsGlib_ = false;
    // One per process, as libatspi's connection is: Qt's own dispatcher takes one notifier per socket.
    std::shared_ptr<QSocketNotifier> notifier_;
};

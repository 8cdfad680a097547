#include "platform/atspi/EventPump.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <atspi/atspi.h>
#include <dbus/dbus.h>
#include <glib.h>

namespace {
// Enough for a burst of events; the loop ends as soon as the context is idle.
constexpr int kMaxIterations = 1000;
}   // namespace

EventPump::EventPump()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    qtRunsGlib_ = dispatcher && dispatcher->inherits("QEventDispatcherGlib");
    if (qtRunsGlib_)
        return;
    static std::weak_ptr<QSocketNotifier> shared;
    notifier_ = shared.lock();
    if (notifier_)
        return;
    DBusConnection *bus = atspi_get_a11y_bus();
    int fd = -1;
    if (bus && dbus_connection_get_unix_fd(bus, &fd) && fd >= 0) {
        notifier_ = std::make_shared<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         &EventPump::runDefaultContext);
        shared = notifier_;
    }
}

EventPump::~EventPump() = default;

void EventPump::runDefaultContext()
{
    // Nothing of Qt's is on the default context without its GLib dispatcher: only libatspi's sources.
    for (int i = 0; i < kMaxIterations && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

void EventPump::drain()
{
    if (!qtRunsGlib_)
        runDefaultContext();
}

void EventPump::waitForTraffic(std::chrono::milliseconds timeout)
{
    DBusConnection *bus = atspi_get_a11y_bus();
    if (!bus)
        return;
    // Reads and dispatches on this one connection only: libatspi's filter queues the events.
    dbus_connection_read_write_dispatch(bus, static_cast<int>(timeout.count()));
    drain();
}

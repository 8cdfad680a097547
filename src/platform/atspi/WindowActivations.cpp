#include "platform/atspi/WindowActivations.h"

#include <cstring>

namespace {
const char *const kActivate = "window:activate";
const char *const kDeactivate = "window:deactivate";
// A window destroyed while active counts as deactivated, for programs that do not report the
// deactivation first (GTK 3 does).
const char *const kDestroy = "window:destroy";
// The registry is a service of the desktop, not a program that may hang; still bounded.
constexpr gint kRegistryTimeoutMs = 2000;

// Null when libatspi has already let go of the object's program.
std::optional<FrontWindow::Window> windowOf(AtspiAccessible *object)
{
    const AtspiObject *o = ATSPI_OBJECT(object);
    if (!o->app || !o->app->bus_name || !o->path)
        return std::nullopt;
    return FrontWindow::Window{o->app->bus_name, o->path};
}
}   // namespace

WindowActivations::WindowActivations()
{
    listener_ = atspi_event_listener_new(&WindowActivations::onWindowEvent, this, nullptr);
    atspi_set_timeout(kRegistryTimeoutMs, 0);
    GErrorSlot error;
    atspi_event_listener_register(listener_, kActivate, error.out());
    atspi_event_listener_register(listener_, kDeactivate, error.out());
    atspi_event_listener_register(listener_, kDestroy, error.out());
}

WindowActivations::~WindowActivations()
{
    atspi_set_timeout(kRegistryTimeoutMs, 0);
    GErrorSlot error;
    atspi_event_listener_deregister(listener_, kActivate, error.out());
    atspi_event_listener_deregister(listener_, kDeactivate, error.out());
    atspi_event_listener_deregister(listener_, kDestroy, error.out());
    g_object_unref(listener_);
}

AtspiAccessible *WindowActivations::front()
{
    const auto &front = rule_.front();
    if (!front)
        return nullptr;
    // Only the window last activated can be in front. libatspi disposes a program's objects
    // when its bus name goes, which takes their application away.
    if (!activated_ || windowOf(activated_.get()) != front) {
        const std::string application = front->application;
        rule_.applicationLeft(application);
        activated_.reset();
        return nullptr;
    }
    return activated_.get();
}

void WindowActivations::onWindowEvent(AtspiEvent *event, void *self)
{
    auto *activations = static_cast<WindowActivations *>(self);
    if (event->source && event->type) {
        if (const auto window = windowOf(event->source)) {
            if (std::strcmp(event->type, kActivate) == 0) {
                activations->rule_.activated(*window);
                activations->activated_.reset(ATSPI_ACCESSIBLE(g_object_ref(event->source)));
            } else if (std::strcmp(event->type, kDeactivate) == 0 ||
                       std::strcmp(event->type, kDestroy) == 0) {
                activations->rule_.deactivated(*window);
            }
        }
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

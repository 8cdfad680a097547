#include "platform/atspi/FocusMemory.h"

#include "platform/atspi/GObjectRef.h"

namespace {
const char *const kFocused = "object:state-changed:focused";
// The registry is a service of the desktop, not a program that may hang; still bounded.
constexpr gint kRegistryTimeoutMs = 2000;
}   // namespace

FocusMemory::FocusMemory()
{
    listener_ = atspi_event_listener_new(&FocusMemory::onFocus, this, nullptr);
    atspi_set_timeout(kRegistryTimeoutMs, 0);
    GErrorSlot error;
    atspi_event_listener_register(listener_, kFocused, error.out());
}

FocusMemory::~FocusMemory()
{
    atspi_set_timeout(kRegistryTimeoutMs, 0);
    GErrorSlot error;
    atspi_event_listener_deregister(listener_, kFocused, error.out());
    g_object_unref(listener_);
    if (last_)
        g_object_unref(last_);
}

void FocusMemory::remember(AtspiAccessible *object)
{
    if (object == last_)
        return;
    AtspiAccessible *previous = last_;
    last_ = ATSPI_ACCESSIBLE(g_object_ref(object));
    if (previous)
        g_object_unref(previous);
}

void FocusMemory::onFocus(AtspiEvent *event, void *self)
{
    auto *memory = static_cast<FocusMemory *>(self);
    if (event->detail1 && event->source) {
        memory->remember(event->source);
        ++memory->reports_;
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

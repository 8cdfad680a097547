#pragma once

#include "platform/atspi/FrontWindow.h"
#include "platform/atspi/GObjectRef.h"

#include <atspi/atspi.h>

// The window in front by the programs' own "window:activate" and "window:deactivate" reports, a
// "window:destroy" counting as a deactivation (the rule is FrontWindow's). The callback may run inside any libatspi call, so it only reads
// the names libatspi already holds and swaps a reference; the process behind the window is asked
// for when it is needed.
class WindowActivations {
public:
    WindowActivations();   // registers with the registry; libatspi must be initialised
    ~WindowActivations();
    WindowActivations(const WindowActivations &) = delete;
    WindowActivations &operator=(const WindowActivations &) = delete;

    // Borrowed; null when no window is known to be in front, or its program has left the bus
    // (libatspi lets go of a program's objects when its bus name goes).
    AtspiAccessible *front();

private:
    static void onWindowEvent(AtspiEvent *event, void *self);

    AtspiEventListener *listener_ = nullptr;
    FrontWindow rule_;
    GRef<AtspiAccessible> activated_;   // the window last activated
};

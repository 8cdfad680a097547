#pragma once

#include <atspi/atspi.h>

// The last object any program reported as focused ("object:state-changed:focused", gained).
// The callback may run inside any libatspi call, so it only swaps a reference. A lost focus is
// not remembered: GTK drops the focused state while another client holds a key grab, as ours
// does while the hot key is down, and gains it back afterwards.
class FocusMemory {
public:
    FocusMemory();   // registers with the registry; libatspi must be initialised
    ~FocusMemory();
    FocusMemory(const FocusMemory &) = delete;
    FocusMemory &operator=(const FocusMemory &) = delete;

    // Borrowed; null before the first report.
    AtspiAccessible *last() const { return last_; }
    // Counts the reports, so a waiter can tell that a new one came.
    unsigned reports() const { return reports_; }
    // Takes an object found by searching as if it had reported, so the next read need not search.
    void remember(AtspiAccessible *object);

private:
    static void onFocus(AtspiEvent *event, void *self);

    AtspiEventListener *listener_ = nullptr;
    AtspiAccessible *last_ = nullptr;
    unsigned reports_ = 0;
};

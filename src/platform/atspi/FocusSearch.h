#pragma once

#include "platform/atspi/CallBudget.h"
#include "platform/atspi/GObjectRef.h"
#include "platform/atspi/ProcessIds.h"

#include <atspi/atspi.h>

// Finds the focused object of a program by asking it: its applications on the accessibility bus
// (matched by process id through the bus daemon), their active window (every window when none is
// active, as while another client grabs the keyboard) and the object in it with the focused state.
// Programs that offer the collection interface answer in one call; the others are walked, showing
// parts only.
class FocusSearch {
public:
    FocusSearch(ProcessIds &pids, CallBudget &budget) : pids_(pids), budget_(budget) {}

    // The focused object of process pid, or null; applicationFound tells whether the process has
    // any application on the bus at all (a program without one will never report a focus). A
    // program that does not answer in time ends the search (budget.lastCallTimedOut()).
    GRef<AtspiAccessible> focusedObject(unsigned pid, bool &applicationFound);

private:
    bool stopped() const;
    GRef<AtspiAccessible> inApplication(AtspiAccessible *app);
    GRef<AtspiAccessible> inWindow(AtspiAccessible *window);
    GRef<AtspiAccessible> walk(AtspiAccessible *node, int depth);
    GRef<AtspiAccessible> child(AtspiAccessible *parent, int index);
    int childCount(AtspiAccessible *parent);
    // Null when the object did not answer in time.
    GRef<AtspiStateSet> states(AtspiAccessible *object);
    bool hasState(AtspiAccessible *object, AtspiStateType state);

    ProcessIds &pids_;
    CallBudget &budget_;
};

#pragma once

#include "platform/FocusedText.h"
#include "platform/atspi/ActiveWindow.h"
#include "platform/atspi/EventPump.h"
#include "platform/atspi/FocusMemory.h"
#include "platform/atspi/ProcessIds.h"
#include "platform/atspi/WindowActivations.h"

#include <QObject>
#include <atspi/atspi.h>
#include <memory>

class CallBudget;

// The focused field of the program in front, through the AT-SPI 2 accessibility bus.
//
// The program in front is the process of the window last reported activated on the bus and not
// deactivated since (the only answer on Wayland, where the window manager's active window is 0 or
// a stale X11 window whenever a Wayland window is in front); without one, the process of the
// window manager's active window. When that is this program itself its own control is read in
// process. Otherwise the field is the object that last reported gaining the focus, if it belongs
// to that process; else that process's applications are searched for the focused object, waiting
// briefly for the next focus report (GTK drops the focused state while our hot-key grab is held).
// One time budget covers everything; running into it gives an empty text.
//
// Connecting to the bus and registering for focus reports takes a few milliseconds; it happens
// as soon as the event loop runs, so that the program's start (its tray icon) does not wait for
// it, or at the first read if that comes earlier.
class AtspiFocusedTextReader : public FocusedTextReader {
public:
    AtspiFocusedTextReader();
    ~AtspiFocusedTextReader() override;

    FocusedText read(std::chrono::milliseconds budget) override;

    // Connects now if that has not happened yet.
    void start();
    // Whether the accessibility bus could be reached; without it only this program's own
    // controls can be read.
    bool busAvailable();
    bool qtRunsGlib();

private:
    FocusedText readOther(unsigned pid, CallBudget &budget);
    bool remembered(unsigned pid);
    unsigned frontProcess(CallBudget &budget);

    bool started_ = false;
    QObject anchor_;   // ends the deferred start with the reader
    std::unique_ptr<ActiveWindow> activeWindow_;
    std::unique_ptr<FocusMemory> memory_;
    std::unique_ptr<WindowActivations> activations_;
    std::unique_ptr<EventPump> pump_;
    ProcessIds pids_;
};

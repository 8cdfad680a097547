#pragma once

#include "platform/FocusedText.h"
#include "platform/atspi/ActiveWindow.h"
#include "platform/atspi/EventPump.h"
#include "platform/atspi/FocusMemory.h"
#include "platform/atspi/ProcessIds.h"

#include <atspi/atspi.h>
#include <memory>

class CallBudget;

// The focused field of the program in front, through the AT-SPI 2 accessibility bus.
//
// The program in front is the process of the active window. When that is this program itself its
// own control is read in process. Otherwise the field is the object that last reported gaining
// the focus, if it belongs to that process; else that process's applications are searched for
// the focused object, waiting briefly for the next focus report (GTK drops the focused state
// while our hot-key grab is held). One time budget covers everything; running into it gives an
// empty text.
class AtspiFocusedTextReader : public FocusedTextReader {
public:
    AtspiFocusedTextReader();
    ~AtspiFocusedTextReader() override;

    FocusedText read(std::chrono::milliseconds budget) override;

    // Whether the accessibility bus could be reached at start; without it only this program's
    // own controls can be read.
    bool busAvailable() const { return memory_ != nullptr; }
    bool qtRunsGlib() const { return pump_ && pump_->qtRunsGlib(); }

private:
    FocusedText readOther(unsigned pid, CallBudget &budget);
    bool remembered(unsigned pid);

    ActiveWindow activeWindow_;
    std::unique_ptr<FocusMemory> memory_;
    std::unique_ptr<EventPump> pump_;
    ProcessIds pids_;
};

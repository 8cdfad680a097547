#pragma once

// The event-processing waits of the tests (waitFor, settle), which the figures use too.
#include "EventWait.h"

#include <QColor>
#include <QRect>

// Watches a part of the screen, as the X server has it, until most of it shows a colour: the
// moment a page is painted for the user. Used alike by the program's and the baseline's runs.
class ScreenProbe {
public:
    ScreenProbe(QRect area, QColor colour) : area_(area), colour_(colour) {}

    bool showsColour() const;
    // Runs the event loop until the colour shows or timeoutMs pass; whether it showed.
    bool waitForColour(int timeoutMs) const;

private:
    QRect area_;
    QColor colour_;
};

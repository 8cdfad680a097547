#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// Which monitor the program's own windows go to. The primary monitor need not start at 0,0, and a
// window not yet placed stands at 0,0 (on whichever monitor is there), so its own position says
// nothing before its first placing. Coordinates are Qt's logical ones.
class MonitorPlace {
public:
    // The monitor a window is centred on: the one it stands on once it has been placed (the user
    // may have moved it to another), before that the primary monitor.
    static QScreen *monitorFor(const QWidget &window);
    // The top left corner that centres a rectangle of the given size in the area.
    static QPoint centred(const QRect &area, const QSize &outer);
};

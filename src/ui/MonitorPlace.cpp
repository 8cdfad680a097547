#include "MonitorPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QScreen *MonitorPlace::monitorFor(const QWidget &window)
{
    // Set by every move or geometry change of ours; a window the window manager placed alone
    // has not been centred yet.
    if (window.testAttribute(Qt::WA_Moved)) {
        if (QScreen *on = QGuiApplication::screenAt(window.frameGeometry().center()))
            return on;
    }
    return QGuiApplication::primaryScreen();
}

QPoint MonitorPlace::centred(const QRect &area, const QSize &outer)
{
    return QPoint(area.x() + (area.width() - outer.width()) / 2,
                  area.y() + (area.height() - outer.height()) / 2);
}

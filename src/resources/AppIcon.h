#pragma once

#include <QIcon>
#include <QPixmap>

// The program's icon (tray, windows) at 16, 32, 48 and 64 pixels.
QIcon programIcon();
// The same with a mark that says the program is waiting for a server.
QIcon busyProgramIcon();

// The 48 x 48 picture of the not-found alert.
QPixmap alertPicture();

#pragma once

#include <QIcon>
#include <QPixmap>

// The program's icon (tray, windows) at 16, 32, 48 and 64 pixels.
QIcon programIcon();

// The 48 x 48 picture of the not-found alert.
QPixmap alertPicture();

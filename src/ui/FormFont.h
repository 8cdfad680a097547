#pragma once

#include <QFont>

// The forms' face: Tahoma, which their texts were fitted to, then faces of similar width, then
// whatever sans face the system has.
QFont formFont(int pixelSize, bool bold = false);

#pragma once

#include <string>

// What the desktop gives a Qt program's memory to work with, printed with the memory figure so
// that figures from different machines can be compared: the fonts fontconfig knows (all of them
// and those the program keeps, FontSelection), the platform theme Qt may load (a GTK or KDE one
// brings its toolkit into the process), the icon and GTK themes, the default font and the kernel
// (it decides how much of a shared library's file a touched page maps).
std::string desktopInfo();

#pragma once

#include <QString>

// executableFolder: the folder of the running executable, with a trailing separator.
// Every file the program writes or opens by name lies there.
QString executableFolder();

// The running executable's file name without its folder ("mirvaklon").
QString executableFileName();

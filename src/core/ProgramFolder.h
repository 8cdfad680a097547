#pragma once

#include <QString>

// executableFolder: the folder of the running executable, with a trailing separator.
// Every file the program writes or opens by name lies there.
QString executableFolder();

// The running executable's file name without its folder ("mirvaklon").
QString executableFileName();

// A file name without its last extension; a leading dot marks a hidden file, not an extension
// ("mirvaklon.exe" -> "mirvaklon", ".hidden" -> ".hidden").
QString fileBaseName(const QString &fileName);

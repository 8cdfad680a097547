#pragma once

#include <QString>

// The settings file of the running executable: the program folder, the executable's name with
// its extension (if any) replaced by ".INI" ("mirvaklon" -> "mirvaklon.INI"). Worked out at every call.
QString settingsFilePath();

// The file name part alone, for a given executable file name ("mirvaklon.exe" -> "mirvaklon.INI").
QString settingsFileNameFor(const QString &executableFileName);

#pragma once

#include <QString>

// The settings file of the running executable: the program folder, the executable's name with
// its extension (if any) replaced by ".INI" ("mirvaklon" -> "mirvaklon.INI"). Worked out at every call.
QString settingsFilePath();

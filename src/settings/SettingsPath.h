#pragma once

#include <QString>

// The settings file of the running executable: in its data folder (the executable's folder while
// the user may write there), the executable's name with its extension (if any) replaced by ".INI"
// ("mirvaklon" -> "mirvaklon.INI"). Worked out at every call.
QString settingsFilePath();

// The installation's settings for every user of the machine: "/etc/mirvaklon/mirvaklon.INI" for
// the executable "mirvaklon". Only its sections "LogOn" and "http" are read, key by key where the
// user's file lacks them (SettingsStore).
QString installationSettingsPath();

// The file name part alone, for a given executable file name ("mirvaklon.exe" -> "mirvaklon.INI").
QString settingsFileNameFor(const QString &executableFileName);

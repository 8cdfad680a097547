/*
 * Builds the paths by plain concatenation around the executable's base name; no separator is added
 * after dataFolder(), so its result has to end with one.
 */
#include "SettingsPath.h"

#include "core/DataFolder.h"
#include "core/ProgramFolder.h"

QString settingsFileNameFor(const QString &executableFileName)
{
    return fileBaseName(executableFileName) + QStringLiteral(".INI");
}

QString settingsFilePath()
{
    return dataFolder() + settingsFileNameFor(executableFileName());
}

QString installationSettingsPath()
{
    const QString base = fileBaseName(executableFileName());
    return QStringLiteral("/etc/") + base + QLatin1Char('/') + base + QStringLiteral(".INI");
}

#include "SettingsPath.h"

#include "core/ProgramFolder.h"

QString settingsFileNameFor(const QString &executableFileName)
{
    // The last extension is replaced; a leading dot marks a hidden file, not an extension.
    const qsizetype dot = executableFileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? executableFileName.left(dot) : executableFileName;
    return base + QStringLiteral(".INI");
}

QString settingsFilePath()
{
    return executableFolder() + settingsFileNameFor(executableFileName());
}

/*
 * Checks that the settings file takes the executable's name and lies in the folder of the binary
 * itself.
 */
#include "settings/SettingsPath.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(SettingsPath, NamedAfterTheExecutable)
{
    // Only the last suffix gives way to .INI, so mirvaklon.test.bin keeps .test; a leading dot
    // starts no suffix.
    const struct {
        const char *executable;
        const char *settings;
    } cases[] = {
        {"mirvaklon", "mirvaklon.INI"},     {"mirvaklon.exe", "mirvaklon.INI"},
        {"MIRVAKLON.EXE", "MIRVAKLON.INI"}, {"mirvaklon.test.bin", "mirvaklon.test.INI"},
        {".hidden", ".hidden.INI"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(settingsFileNameFor(QString::fromUtf8(c.executable)), QString::fromUtf8(c.settings))
            << c.executable;
}

TEST(SettingsPath, LiesBesideTheRunningExecutable)
{
    // Linux's link to the running binary. The name expected below holds only while the test
    // program is called test_settings.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    EXPECT_EQ(settingsFilePath(), QFileInfo(exe).absolutePath() + QStringLiteral("/test_settings.INI"));
}

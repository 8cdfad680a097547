/*
 * Gives each test a temporary folder and plain byte reads and writes in it, by default of
 * mirvaklon.INI.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A throw-away folder for settings files, with raw byte access to them.
class TestFolder {
public:
    // EXPECT and not ASSERT, because a fatal assertion returns a value-less return, which a
    // constructor does not allow.
    TestFolder() { EXPECT_TRUE(dir_.isValid()); }

    QString path(const QString &name = QStringLiteral("mirvaklon.INI")) const { return dir_.filePath(name); }

    // A failed ASSERT leaves only this function; the calling test runs on. The file is closed, and
    // its buffer written, when f goes out of scope.
    void put(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    void put(const QByteArray &bytes) const { put(QStringLiteral("mirvaklon.INI"), bytes); }

    QByteArray bytes(const QString &name = QStringLiteral("mirvaklon.INI")) const
    {
        QFile f(path(name));
        // A missing file and an empty one both give an empty array; exists() tells them apart.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    bool exists(const QString &name = QStringLiteral("mirvaklon.INI")) const
    {
        return QFile::exists(path(name));
    }

    QStringList entries() const
    {
        return QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    // Deletes the folder and its content when the object is destroyed.
    QTemporaryDir dir_;
};

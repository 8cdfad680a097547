/*
 * Finds the running executable through /proc and derives its folder and file name; fileBaseName
 * works on whatever name it is given.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString executablePath()
{
    // Works before a QCoreApplication exists too (single-instance check runs that early).
    QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.symLinkTarget();
    if (!target.isEmpty())
        return target;
    return QCoreApplication::applicationFilePath();
}
}   // namespace

QString executableFolder()
{
    QString dir = QDir::toNativeSeparators(QFileInfo(executablePath()).absolutePath());
    // The root folder already ends in a separator and must not get a second.
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

QString executableFileName()
{
    return QFileInfo(executablePath()).fileName();
}

QString fileBaseName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives "a.tar"; without a dot the index is -1 and the name stays whole.
    return dot > 0 ? fileName.left(dot) : fileName;
}

/*
 * Picks the folder for written files: dataFolder gathers the facts from the system, choose decides
 * from those alone, and makeFolder creates the result when it is missing.
 */
#include "core/DataFolder.h"

#include "core/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace DataFolder {

QString choose(const Inputs &inputs)
{
    if (inputs.executableFolderWritable)
        return inputs.executableFolder;
    // With home /home/u, base name mirvaklon and XDG_DATA_HOME unset, the result is
    // /home/u/.local/share/mirvaklon/.
    const QString dataHome = !inputs.xdgDataHome.isEmpty() && QDir::isAbsolutePath(inputs.xdgDataHome)
                                 ? inputs.xdgDataHome
                                 : inputs.home + QStringLiteral("/.local/share");
    // cleanPath drops a trailing slash, so the separator has to be added after it.
    return QDir::cleanPath(dataHome + QLatin1Char('/') + inputs.executableBaseName) + QLatin1Char('/');
}

}   // namespace DataFolder

namespace {

// Makes the folder and any missing parent with mode 0700, as the XDG rules want for the data home.
void makeFolder(const QString &folder)
{
    const QStringList parts = QDir::cleanPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString &part : parts) {
        // Each path starts at the root, so the folder must be absolute: /a/b makes /a, then /a/b.
        path += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(path);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return;   // the writes that follow report the failure with the file's name
    }
}

}   // namespace

QString dataFolder()
{
    DataFolder::Inputs inputs;
    inputs.executableFolder = executableFolder();
    inputs.executableBaseName = fileBaseName(executableFileName());
    inputs.executableFolderWritable =
        ::access(QFile::encodeName(inputs.executableFolder).constData(), W_OK) == 0;
    inputs.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    inputs.home = QDir::homePath();
    const QString folder = DataFolder::choose(inputs);
    // Once the folder exists, later calls skip the walk through its parents.
    if (folder != inputs.executableFolder && !QFileInfo::exists(folder))
        makeFolder(folder);
    return folder;
}

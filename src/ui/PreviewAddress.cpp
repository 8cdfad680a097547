#include "PreviewAddress.h"

namespace PreviewAddress {

QString fileAddress(const QString &folder, const QString &fileName)
{
    QString path = folder;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only a folder written with a leading slash is a POSIX one; a network share (\\server)
    // keeps all its slashes.
    if (folder.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return QStringLiteral("file:///") + path + fileName;
}

QString forShowing(const QString &ico, const QString &firma, const QString &skripty, const QString &folder)
{
    if (!ico.contains(QLatin1String(".pdf"), Qt::CaseSensitive))
        return skripty + QStringLiteral("/karta_firma.php?icof=") + ico + QStringLiteral("&ico=") + firma;
    return fileAddress(folder, ico);
}

} // namespace PreviewAddress

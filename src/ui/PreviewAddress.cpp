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

QString forShowing(const QString &request, const QString &companyNumber, const QString &scriptsAddress,
                   const QString &folder)
{
    if (!request.contains(QLatin1String(".pdf"), Qt::CaseSensitive))
        return scriptsAddress + QStringLiteral("/karta_firma.php?icof=") + request + QStringLiteral("&ico=") +
               companyNumber;
    return fileAddress(folder, request);
}

}   // namespace PreviewAddress

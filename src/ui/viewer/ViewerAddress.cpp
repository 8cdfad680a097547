/*
 * Sorts an address by its scheme and then, for a file address, by its suffix, ignoring case in
 * both; the file itself is never looked at.
 */
#include "ViewerAddress.h"

ViewerAddress ViewerAddress::classify(const QString &address)
{
    ViewerAddress result;
    if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        result.kind = Kind::Web;
        return result;
    }
    if (!address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return result;

    // "file:///opt/x/fa.pdf" and "file:////opt/x/fa.pdf" both name /opt/x/fa.pdf.
    QString path = address.mid(5);
    qsizetype slashes = 0;
    while (slashes < path.size() && path.at(slashes) == QLatin1Char('/'))
        ++slashes;
    if (slashes == 0)
        return result;
    // Keeps the last of the leading slashes: "////opt/x/fa.pdf" has four, three go, and
    // "/opt/x/fa.pdf" is left.
    path.remove(0, slashes - 1);
    result.localPath = path;

    // Another suffix leaves the kind Unknown with localPath already set.
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        result.kind = Kind::Pdf;
    else if (path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
             path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive))
        result.kind = Kind::Html;
    return result;
}

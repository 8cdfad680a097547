#include "resources/AppIcon.h"

#include "resources/ProgramResources.h"

#include <QImageReader>

namespace {

// Read by Qt's own PNG reader. Left to detect the format, the reader first asks every image
// plugin whether it reads the file, which loads them all (and the libraries they need) just to
// show the tray icon.
QPixmap png(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImageReader(&reader);
}

}   // namespace

QIcon programIcon()
{
    ensureProgramResources();
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(png(QStringLiteral(":/icons/mirvaklon-%1.png").arg(size)));
    return icon;
}

QPixmap alertPicture()
{
    ensureProgramResources();
    return png(QStringLiteral(":/icons/alert-48.png"));
}

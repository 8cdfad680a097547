#include "resources/AppIcon.h"

#include "resources/ProgramResources.h"

#include <QImageReader>
#include <QPainter>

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

QIcon busyProgramIcon()
{
    ensureProgramResources();
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap = png(QStringLiteral(":/icons/mirvaklon-%1.png").arg(size));
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // An hourglass-coloured disc with three dots in the lower right corner.
        const qreal side = size * 0.62;
        const QRectF disc(size - side, size - side, side, side);
        painter.setPen(QPen(Qt::white, qMax(1.0, size / 24.0)));
        painter.setBrush(QColor(0xD9, 0x6A, 0x00));
        painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        const qreal dot = qMax(1.5, side / 8.0);
        for (int i = -1; i <= 1; ++i)
            painter.drawEllipse(disc.center() + QPointF(i * side / 4.0, 0), dot / 2 + 0.25, dot / 2 + 0.25);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap alertPicture()
{
    ensureProgramResources();
    return png(QStringLiteral(":/icons/alert-48.png"));
}

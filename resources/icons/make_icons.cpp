// Draws the program icon (a sheet with a magnifier) at 16, 32, 48 and 64 pixels and the alert
// picture (a sheet with a question mark) at 48 pixels, as 32-bit RGBA PNG files.
// Usage: mv_make_icons <folder>   (the build target of the same name; see src/resources/CMakeLists.txt)
//
// Everything is drawn on a 64-unit grid and scaled. Small sizes get thicker strokes and fewer
// text lines, or they turn to mush.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace {

const QColor sapphire(0x0f, 0x52, 0xba);
const QColor sapphireDark(0x0b, 0x3d, 0x8c);
const QColor lens(0xdc, 0xe6, 0xf7, 0xe6);
const QColor paper(0xff, 0xff, 0xff);
const QColor fold(0xc9, 0xd6, 0xec);
const QColor textLine(0x9f, 0xb0, 0xcc);

// Pen width in grid units that is at least `minPixels` device pixels wide at this size.
qreal strokeWidth(qreal units, int size, qreal minPixels)
{
    const qreal perUnit = size / 64.0;
    return std::max(units, minPixels / perUnit);
}

void drawSheet(QPainter &p, int size, const QRectF &sheet, qreal foldSize, int lines)
{
    const qreal outline = strokeWidth(2.5, size, 1.0);
    QPainterPath body;
    body.moveTo(sheet.left(), sheet.top());
    body.lineTo(sheet.right() - foldSize, sheet.top());
    body.lineTo(sheet.right(), sheet.top() + foldSize);
    body.lineTo(sheet.right(), sheet.bottom());
    body.lineTo(sheet.left(), sheet.bottom());
    body.closeSubpath();
    p.setPen(QPen(sapphire, outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(paper);
    p.drawPath(body);

    QPainterPath corner;
    corner.moveTo(sheet.right() - foldSize, sheet.top());
    corner.lineTo(sheet.right() - foldSize, sheet.top() + foldSize);
    corner.lineTo(sheet.right(), sheet.top() + foldSize);
    corner.closeSubpath();
    p.setBrush(fold);
    p.drawPath(corner);

    const qreal lineWidth = strokeWidth(3.0, size, 1.0);
    p.setPen(QPen(textLine, lineWidth, Qt::SolidLine, Qt::FlatCap));
    const qreal left = sheet.left() + 6;
    const qreal gap = (sheet.height() - 2 * foldSize) / std::max(lines, 1);
    for (int i = 0; i < lines; ++i) {
        const qreal y = sheet.top() + foldSize + 4 + i * gap;
        const qreal right = sheet.right() - (i == 0 ? foldSize + 2 : 6);
        p.drawLine(QPointF(left, y), QPointF(right, y));
    }
}

QImage programIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    const bool tiny = size <= 16;
    // At 16 and 32 pixels the sheet's edges sit on pixel centres (x.5), so its thin outline stays sharp.
    const QRectF sheet = tiny         ? QRectF(6, 2, 40, 56)
                         : size == 32 ? QRectF(9, 3, 38, 52)
                                      : QRectF(8, 3, 38, 52);
    drawSheet(p, size, sheet, tiny ? 12 : 11, tiny ? 2 : 4);

    // The magnifier overlaps the sheet's lower right corner.
    const QPointF centre(39, 39);
    const qreal radius = tiny ? 14 : 13;
    const qreal ring = strokeWidth(5, size, 1.6);
    p.setPen(QPen(sapphireDark, strokeWidth(8, size, 2.4), Qt::SolidLine, Qt::RoundCap));
    const qreal handleStart = radius / std::sqrt(2.0) + ring / 2;
    p.drawLine(centre + QPointF(handleStart, handleStart), QPointF(60, 60));
    p.setPen(QPen(sapphire, ring));
    p.setBrush(lens);
    p.drawEllipse(centre, radius, radius);
    if (!tiny) {
        // A glint on the lens.
        p.setPen(QPen(QColor(255, 255, 255, 220), strokeWidth(2.5, size, 1.0), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(centre.x() - radius + 5, centre.y() - radius + 5, 2 * radius - 10, 2 * radius - 10),
                  100 * 16, 70 * 16);
    }
    return image;
}

QImage alertPicture()
{
    const int size = 48;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 64.0, size / 64.0);

    drawSheet(p, size, QRectF(6, 3, 40, 54), 12, 3);

    // A round badge with a question mark: the document was not found.
    const QRectF badge(28, 28, 33, 33);
    p.setPen(QPen(paper, 2.5));
    p.setBrush(sapphire);
    p.drawEllipse(badge);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(26);
    p.setFont(font);
    p.setPen(paper);
    p.drawText(badge.adjusted(0, 1, 0, 0), Qt::AlignCenter, QStringLiteral("?"));
    return image;
}

bool save(const QImage &image, const QString &path)
{
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "mv_make_icons: cannot write %s\n", qPrintable(path));
    return false;
}

}   // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mv_make_icons <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    for (int size : {16, 32, 48, 64})
        ok &= save(programIcon(size), QStringLiteral("%1/mirvaklon-%2.png").arg(folder).arg(size));
    ok &= save(alertPicture(), folder + QStringLiteral("/alert-48.png"));
    return ok ? 0 : 1;
}

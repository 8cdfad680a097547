#include "PdfPageLayout.h"

#include <algorithm>
#include <cmath>

namespace {

QSize pageSize(const QSizeF &points, const PdfPageLayout::Input &in)
{
    const QSize natural = (points * in.pixelsPerPoint).toSize();
    switch (in.zoom) {
    case PdfPageLayout::Zoom::Custom: return (points * in.pixelsPerPoint * in.zoomFactor).toSize();
    case PdfPageLayout::Zoom::FitToWidth: {
        if (natural.width() <= 0)
            return natural;
        const qreal room = in.viewport.width() - in.margins.left() - in.margins.right();
        return natural * (room / natural.width());
    }
    case PdfPageLayout::Zoom::FitInView:
        return natural.scaled(in.viewport - QSize(in.margins.left() + in.margins.right(), in.spacing),
                              Qt::KeepAspectRatio);
    }
    return natural;
}

}   // namespace

PdfPageLayout PdfPageLayout::place(const Input &in)
{
    PdfPageLayout layout;
    int widest = 0;
    for (const QSizeF &points : in.pagePoints) {
        const QSize size = pageSize(points, in);
        widest = std::max(widest, size.width());
        layout.pages << QRect(QPoint(), size);
    }
    const int width = widest + in.margins.left() + in.margins.right();
    int y = in.margins.top();
    for (QRect &page : layout.pages) {
        page.moveTopLeft(QPoint((std::max(width, in.viewport.width()) - page.width()) / 2, y));
        y += page.height() + in.spacing;
    }
    layout.documentSize = QSize(width, y + in.margins.bottom());
    return layout;
}

QSize PdfPageLayout::imageWithin(const QSize &wanted, qint64 maxPixels)
{
    if (wanted.isEmpty())
        return wanted;
    const qint64 pixels = qint64(wanted.width()) * wanted.height();
    if (pixels <= maxPixels)
        return wanted;
    const double scale = std::sqrt(double(maxPixels) / double(pixels));
    return QSize(std::max(1, int(std::floor(wanted.width() * scale))),
                 std::max(1, int(std::floor(wanted.height() * scale))));
}

#include "PdfPageLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A page side or a place in the document beyond these is a hostile file's: pages are kept within
// them, so no sum of sizes overflows (a normal page is a few thousand pixels).
constexpr qreal kMaxSide = 1'000'000;
constexpr qint64 kMaxPlace = INT_MAX / 2;

// QSize's own rounding of a scaled size, for sizes that may not fit an int.
QSize bounded(const QSizeF &size)
{
    const auto side = [](qreal v) { return qRound(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, kMaxSide)); };
    return QSize(side(size.width()), side(size.height()));
}

QSize pageSize(const QSizeF &points, const PdfPageLayout::Input &in)
{
    const QSize natural = bounded(points * in.pixelsPerPoint);
    switch (in.zoom) {
    case PdfPageLayout::Zoom::Custom: return bounded(points * in.pixelsPerPoint * in.zoomFactor);
    case PdfPageLayout::Zoom::FitToWidth: {
        if (natural.width() <= 0)
            return natural;
        const qreal room = in.viewport.width() - in.margins.left() - in.margins.right();
        return bounded(QSizeF(natural) * (room / natural.width()));
    }
    case PdfPageLayout::Zoom::FitInView:
        return natural.scaled(
            (in.viewport - QSize(in.margins.left() + in.margins.right(), in.spacing)).expandedTo(QSize(0, 0)),
            Qt::KeepAspectRatio);
    }
    return natural;
}

int place(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, kMaxPlace));
}

}   // namespace

PdfPageLayout PdfPageLayout::place(const Input &in)
{
    PdfPageLayout layout;
    const qsizetype count = in.pagePoints.size();
    layout.pages.resize(count);
    // A long document is laid out on the interface thread: plain loops over plain arrays.
    const QSizeF *points = in.pagePoints.constData();
    QRect *pages = layout.pages.data();
    int widest = 0;
    // Pages mostly come in runs of one size: each size is worked out once per run.
    QSizeF lastPoints(-1, -1);
    QSize size;
    for (qsizetype i = 0; i < count; ++i) {
        if (points[i].width() != lastPoints.width() || points[i].height() != lastPoints.height()) {
            size = pageSize(points[i], in);
            lastPoints = points[i];
            widest = std::max(widest, size.width());
        }
        pages[i] = QRect(QPoint(), size);
    }
    const int width = widest + in.margins.left() + in.margins.right();
    const int room = std::max(width, in.viewport.width());
    qint64 y = in.margins.top();
    for (qsizetype i = 0; i < count; ++i) {
        pages[i].moveTopLeft(QPoint((room - pages[i].width()) / 2, ::place(y)));
        y += qint64(pages[i].height()) + in.spacing;
    }
    layout.documentSize = QSize(width, ::place(y + in.margins.bottom()));
    return layout;
}

std::pair<int, int> PdfPageLayout::pagesMeeting(const QRect &area) const
{
    // Bottoms never decrease down the document (no page has a negative height), nor do tops.
    const auto from = std::partition_point(pages.cbegin(), pages.cend(),
                                           [&](const QRect &page) { return page.bottom() < area.top(); });
    const auto to = std::partition_point(from, pages.cend(),
                                         [&](const QRect &page) { return page.top() <= area.bottom(); });
    int first = int(from - pages.cbegin());
    int last = int(to - pages.cbegin());
    // An empty page or one beside the area does not meet it.
    while (first < last && !pages[first].intersects(area))
        ++first;
    while (last > first && !pages[last - 1].intersects(area))
        --last;
    return {first, last};
}

QSize PdfPageLayout::imageWithin(const QSize &wanted, qint64 maxPixels)
{
    if (wanted.isEmpty())
        return wanted;
    const qint64 pixels = qint64(wanted.width()) * wanted.height();
    if (pixels <= maxPixels)
        return wanted;
    const double scale = std::sqrt(double(maxPixels) / double(pixels));
    QSize within(std::max(1, int(std::floor(wanted.width() * scale))),
                 std::max(1, int(std::floor(wanted.height() * scale))));
    // A side held at one pixel leaves the other the whole allowance, and no more.
    const qint64 allowance = std::max<qint64>(maxPixels, 1);
    if (within.height() == 1)
        within.setWidth(int(std::min<qint64>(wanted.width(), allowance)));
    else if (within.width() == 1)
        within.setHeight(int(std::min<qint64>(wanted.height(), allowance)));
    return within;
}

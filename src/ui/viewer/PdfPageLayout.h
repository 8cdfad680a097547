#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <utility>

// Where a PDF view puts its pages, in document coordinates: one below the other with a gap
// between them, each centred in the wider of the widest page and the viewport, margins around
// the lot. The page sizes follow the zoom mode: points at the screen's resolution times the zoom
// factor, or fitted to the viewport's width, or fitted whole into the viewport. These are
// QPdfView's rules, which its scroll ranges and page numbers follow; a view that paints its pages
// itself must put them exactly there. A hostile file's sizes are kept within bounds (a side of a
// million pixels, places within half the int range), so nothing overflows.
struct PdfPageLayout {
    enum class Zoom { Custom, FitToWidth, FitInView };

    struct Input {
        QList<QSizeF> pagePoints;   // each page's size in points
        Zoom zoom = Zoom::FitToWidth;
        qreal zoomFactor = 1.0;   // Custom only
        qreal pixelsPerPoint = 1.0;   // the screen's logical resolution / 72
        QSize viewport;
        QMargins margins;
        int spacing = 0;
    };

    // One rectangle per page of the input, in its order.
    QList<QRect> pages;
    QSize documentSize;

    static PdfPageLayout place(const Input &input);

    // The pages whose rectangles meet `area`, as indexes [first, last): pages lie one below the
    // other, so these are found by bisection, not by a pass over all of them.
    std::pair<int, int> pagesMeeting(const QRect &area) const;

    // The size to render a page image at that is drawn at `wanted`: the same, unless it has more
    // than maxPixels pixels; then the largest size of the same shape within them (at least one
    // pixel each way), drawn scaled up.
    static QSize imageWithin(const QSize &wanted, qint64 maxPixels);
};

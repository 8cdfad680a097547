// The page layout's arithmetic on page sizes a hostile file may hold; where a normal file's pages
// go is checked against QPdfView itself in the viewer tests.
#include "ui/viewer/PdfPageLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace {

// Gives the page layout extreme page sizes and checks that its integer results stay usable.
// input() describes a document of equal pages in a fixed viewport, and place() turns that into one
// rectangle per page and a document size. imageWithin() is tested apart, on a wanted pixel size
// and a cap alone.
PdfPageLayout::Input input(QSizeF points, int pages, PdfPageLayout::Zoom zoom, qreal factor = 1.0)
{
    PdfPageLayout::Input in;
    in.pagePoints = QList<QSizeF>(pages, points);
    in.zoom = zoom;
    in.zoomFactor = factor;
    // A point is 1/72 inch, so at 96 dpi 595 points make about 793 pixels.
    in.pixelsPerPoint = 96.0 / 72;
    in.viewport = QSize(794, 900);
    in.margins = QMargins(6, 6, 6, 6);
    in.spacing = 3;
    return in;
}

TEST(PdfPageLayout, HostilePageSizesNeverOverflowAndPagesStayInOrder)
{
    // In the first case 0.8 points stretch to some 782 pixels, so each page is about 14 million
    // pixels tall and 200 of them pass INT_MAX.
    const struct {
        const char *what;
        PdfPageLayout::Input in;
    } cases[] = {
        {"200 pages of 0.8 x 14,400 pt fitted to the width",
         input({0.8, 14'400}, 200, PdfPageLayout::Zoom::FitToWidth)},
        {"a page of 1e30 pt at its own size", input({1e30, 1e30}, 3, PdfPageLayout::Zoom::Custom)},
        {"zoomed a million times", input({595, 842}, 5000, PdfPageLayout::Zoom::Custom, 1e6)},
        {"sizes that are not numbers",
         input({std::numeric_limits<qreal>::quiet_NaN(), std::numeric_limits<qreal>::infinity()}, 4,
               PdfPageLayout::Zoom::FitToWidth)},
        {"20,000 tall pages", input({595, 200'000}, 20'000, PdfPageLayout::Zoom::FitToWidth)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const PdfPageLayout placed = PdfPageLayout::place(c.in);
        ASSERT_EQ(placed.pages.size(), c.in.pagePoints.size());
        EXPECT_GE(placed.documentSize.height(), 0);
        EXPECT_GE(placed.documentSize.width(), 0);
        int lastTop = -1;
        for (const QRect &page : placed.pages) {
            EXPECT_GE(page.width(), 0);
            EXPECT_GE(page.height(), 0);
            EXPECT_GE(page.top(), lastTop);
            // Added in 64 bits, since the sum in int could itself overflow and hide the error.
            EXPECT_LE(qint64(page.top()) + page.height(), qint64(INT_MAX));
            lastTop = page.top();
        }
    }
}

TEST(PdfPageLayout, AnImageWithinTheCapKeepsItsShape)
{
    // The second case wants 255,481,600 pixels, about 3.99 times the cap, so each side is divided
    // by the square root, nearly 2: 380 x 168,250 is 63,935,000.
    const struct {
        QSize wanted;
        qint64 cap;
        QSize expected;
    } cases[] = {
        {{760, 1075}, 64'000'000, {760, 1075}},   // a normal page: as drawn
        {{760, 336'160}, 64'000'000, {380, 168'250}},   // scaled down, same shape
        {{1'000'000, 1}, 1000, {1000, 1}},   // at least a pixel each way
        {{0, 500}, 10, {0, 500}},   // nothing to render
    };
    for (const auto &c : cases) {
        const QSize got = PdfPageLayout::imageWithin(c.wanted, c.cap);
        EXPECT_EQ(got, c.expected) << c.wanted.width() << "x" << c.wanted.height();
        EXPECT_LE(qint64(got.width()) * got.height(), c.cap);
    }
}

}   // namespace

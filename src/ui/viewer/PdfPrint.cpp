/*
 * Renders the chosen pages one by one and paints them through a single QPainter, each with two
 * sizes: its place on paper at the printer's resolution and its image at a capped one.
 */
#include "PdfPrint.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <algorithm>

namespace PdfPrint {

bool print(QPdfDocument &document, QPrinter &printer)
{
    const int count = document.pageCount();
    if (count <= 0)
        return false;
    int first = 1;
    int last = count;
    // Zero means no range was chosen. With 10 pages, a range of 8 to 20 prints 8 to 10.
    if (printer.fromPage() > 0) {
        first = std::clamp(printer.fromPage(), 1, count);
        last = std::clamp(printer.toPage() > 0 ? printer.toPage() : count, first, count);
    }

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int dpi = std::min(printer.resolution(), kMaxDpi);
    const QRect area = painter.viewport();
    for (int page = first - 1; page < last; ++page) {
        // Painting begins on a fresh sheet, so only the pages after the first ask for one.
        if (page > first - 1 && !printer.newPage())
            break;
        const QSizeF points = document.pagePointSize(page);
        if (points.isEmpty() || area.isEmpty())
            continue;
        // The page at the printer's resolution, shrunk to the printable area when larger.
        QSizeF atPrinter = points * printer.resolution() / 72.0;
        if (atPrinter.width() > area.width() || atPrinter.height() > area.height())
            atPrinter = atPrinter.scaled(area.size(), Qt::KeepAspectRatio);
        const QSize target = atPrinter.toSize();
        // At 1200 dpi a width of 4800 pixels is rendered as 1200, and drawImage stretches it back.
        const QSize image = (atPrinter * dpi / printer.resolution()).toSize();
        const QImage rendered = document.render(page, image);
        if (rendered.isNull())
            continue;
        const QRect place(area.topLeft() + QPoint((area.width() - target.width()) / 2, 0), target);
        painter.drawImage(place, rendered);
    }
    return painter.end();
}

}   // namespace PdfPrint

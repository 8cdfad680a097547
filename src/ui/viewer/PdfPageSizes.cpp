/*
 * Fills the list with page 0's size, then corrects it in page order, measured_ being the next page
 * to read.
 */
#include "PdfPageSizes.h"

#include <QElapsedTimer>

void PdfPageSizes::reset(int pageCount, Measure measure)
{
    measure_ = std::move(measure);
    points_.clear();
    measured_ = 0;
    if (pageCount <= 0 || !measure_)
        return;
    const QSizeF first = measure_(0);
    points_.fill(first, pageCount);
    measured_ = 1;
}

bool PdfPageSizes::measureFor(std::chrono::microseconds budget)
{
    bool changed = false;
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = std::chrono::nanoseconds(budget).count();
    // The clock is read after each page, so even a zero budget advances by one.
    do {
        if (complete())
            break;
        const QSizeF size = measure_(int(measured_));
        // QSizeF compares fuzzily, so a tiny rounding difference does not count as a change.
        if (size != points_[measured_]) {
            points_[measured_] = size;
            changed = true;
        }
        ++measured_;
    } while (clock.nsecsElapsed() < limit);
    return changed;
}

#pragma once

#include <QList>
#include <QSizeF>
#include <chrono>
#include <functional>

// The page sizes of a document in points, read once and a slice at a time. Qt PDF reads a page's
// size from the file on every call, and a call costs more the further into the file the page
// lies: one pass over a file of 200,000 pages takes over a minute. The first page is read at
// once; every page not read yet counts as the size of the first until its turn comes, which is
// right for nearly every document, so that its pages can be laid out and shown at once.
class PdfPageSizes {
public:
    using Measure = std::function<QSizeF(int page)>;

    // A new document of pageCount pages; its first page is measured now.
    void reset(int pageCount, Measure measure);
    // Measures the next pages, at least one, until `budget` has passed or all are measured.
    // Whether a page came out of another size than it was counted as until now.
    bool measureFor(std::chrono::microseconds budget);

    bool complete() const { return measured_ >= points_.size(); }
    int measured() const { return int(measured_); }
    // One size per page: measured, or the first page's for those still to come.
    const QList<QSizeF> &points() const { return points_; }

private:
    QList<QSizeF> points_;
    qsizetype measured_ = 0;
    Measure measure_;
};

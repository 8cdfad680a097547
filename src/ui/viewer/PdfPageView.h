#pragma once

#include "PdfPageLayout.h"
#include "PdfPageSizes.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QPdfDocument>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <utility>

class QPdfPageRenderer;

// A PDF document's pages one below the other in a scroll area, as QPdfView lays them out (the
// same places, scroll ranges and current page), with Ctrl+wheel zoom and a signal once the first
// page's image is on the screen.
//
// Page sizes are read once per document, a slice at a time from the event loop (PdfPageSizes),
// never while painting: a document of 200,000 pages shows its first page at once and the
// interface keeps answering while the rest are measured. The pages are found by bisection.
//
// QPdfView keeps the image of every page it has shown, up to twenty of them (some 3 MB each for
// an A4 page 800 pixels wide), for as long as it lives; this view keeps the images of the pages in
// view only, and only while they are in use: a second after the last paint that drew them it lets
// them go, as the window holds what is on the screen. A scroll or a zoom after that renders the
// pages in view again. No page image has more than maxImagePixels() pixels: a larger page is
// drawn scaled up.
//
// The images of the pages in view are asked for as soon as the view is shown and laid out, not at
// its first paint: a new window waits for the window manager before it is painted, and the pages
// render meanwhile.
class PdfPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    using ZoomMode = PdfPageLayout::Zoom;

    // How long page images are kept after the last paint that drew them.
    static constexpr int kKeepImagesMs = 1000;
    // The most pixels a page image is rendered with (a hostile page may ask for gigabytes):
    // this, or eight times the screen's pixels if that is less. A larger page is drawn scaled up.
    static constexpr qint64 kMaxImagePixels = 64'000'000;
    // The longest the view measures page sizes at a time before the event loop runs again.
    static constexpr std::chrono::milliseconds kMeasureSlice{10};

    explicit PdfPageView(QWidget *parent = nullptr);
    ~PdfPageView() override;

    // The document is not owned; one that is not ready shows nothing.
    void setDocument(QPdfDocument *document);
    QPdfDocument *document() const { return document_; }

    ZoomMode zoomMode() const { return zoomMode_; }
    void setZoomMode(ZoomMode mode);
    qreal zoomFactor() const { return zoomFactor_; }
    void setZoomFactor(qreal factor);
    QMargins documentMargins() const { return {6, 6, 6, 6}; }
    int pageSpacing() const { return 3; }
    // The zoom factor in use, also while a fit mode computes it.
    qreal effectiveZoom() const;
    // Custom zoom from the factor in use, by a number of steps (negative: smaller); kept within
    // sensible bounds.
    void zoomBySteps(int steps);

    // The page an imaginary line at 40 % of the view's height crosses (0 if none).
    int currentPage() const { return currentPage_; }
    // Whether every page's size has been read.
    bool pageSizesComplete() const { return sizes_.complete(); }

    // Arms firstPagePainted for the next document.
    void resetFirstPaint();
    // Asks the page renderer, from the event loop, for the images of the pages in view that the
    // view has none of yet at the size it will draw them; only while the view is shown with a
    // document.
    void requestPagesInView();

    // The page images the view holds now, and the most pixels one of them has.
    int heldPageImages() const { return int(images_.size()); }
    qint64 largestHeldImage() const;
    // The most pixels a page image is rendered with on this view's screen.
    qint64 maxImagePixels() const;

signals:
    void firstPagePainted();
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Request {
        QSize size;
        quint64 id = 0;
    };

    // Reads the page sizes of a document anew and lays it out.
    void readDocument();
    void measureSomePages();
    // Lays the pages out for the sizes, the zoom and the viewport; the scroll ranges follow.
    void relayout();
    void updateCurrentPage();
    // The part of the document the viewport shows, in document coordinates.
    QRect visibleArea() const;
    // The pages that part shows, each with its place in document coordinates.
    QList<std::pair<int, QRect>> pagesInView() const;
    // The size in device pixels an image of the page is drawn at.
    QSize imageSize(const QRect &page) const;
    void request(int page, QSize size);
    void askForPagesInView();
    void pageRendered(int page, const QImage &image, quint64 id);
    // Another document or another layout: nothing held or asked for belongs to it.
    void forgetPages();
    void releaseImages();

    QPointer<QPdfDocument> document_;
    QPdfPageRenderer *renderer_ = nullptr;
    PdfPageSizes sizes_;
    PdfPageLayout layout_;
    QTimer measuring_;
    QHash<int, QImage> images_;
    QHash<int, Request> requests_;
    QTimer release_;
    QMetaObject::Connection documentStatus_;
    ZoomMode zoomMode_ = ZoomMode::Custom;
    qreal zoomFactor_ = 1.0;
    qreal pixelsPerPoint_ = 1.0;
    int currentPage_ = 0;
    bool firstPagePainted_ = false;
    bool requestQueued_ = false;
};

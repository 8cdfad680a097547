#include "PdfPageView.h"

#include <QGuiApplication>
#include <QImage>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kMinZoom = 0.1;
constexpr qreal kMaxZoom = 8.0;
constexpr qreal kZoomStep = 1.25;
} // namespace

PdfPageView::PdfPageView(QWidget *parent) : QPdfView(parent)
{
    // The view renders through its own page renderer and keeps what it delivers (connected
    // before this); its first image for page 0 is painted by the next paint event.
    if (auto *renderer = findChild<QPdfPageRenderer *>()) {
        connect(renderer, &QPdfPageRenderer::pageRendered, this, [this](int page) {
            if (page == 0)
                firstPageRendered_ = true;
        });
    }
    // These make the view drop its page images.
    connect(this, &QPdfView::zoomModeChanged, this, &PdfPageView::imagesDropped);
    connect(this, &QPdfView::zoomFactorChanged, this, &PdfPageView::imagesDropped);
    connect(this, &QPdfView::pageModeChanged, this, &PdfPageView::imagesDropped);
}

qreal PdfPageView::effectiveZoom() const
{
    if (zoomMode() == ZoomMode::Custom || !document() || document()->pageCount() == 0)
        return zoomFactor();
    // The view's own fit-to-width rule: points at the primary screen's logical resolution,
    // scaled to the viewport's width inside the document margins.
    const qreal resolution = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 72.0;
    const qreal pageWidth = document()->pagePointSize(0).width() * resolution;
    if (pageWidth <= 0)
        return zoomFactor();
    const int room = viewport()->width() - documentMargins().left() - documentMargins().right();
    return room / pageWidth;
}

void PdfPageView::zoomBySteps(int steps)
{
    const qreal factor = std::clamp(effectiveZoom() * std::pow(kZoomStep, steps), kMinZoom, kMaxZoom);
    setZoomMode(ZoomMode::Custom);
    setZoomFactor(factor);
}

void PdfPageView::resetFirstPaint()
{
    firstPageRendered_ = false;
    firstPagePainted_ = false;
}

void PdfPageView::requestPagesInView()
{
    // A hidden view asks when it is shown. From the event loop, once the layout has settled:
    // the scroll area shows or hides its scroll bars in a queued call posted as their ranges
    // change (a document loads, the view is laid out), and a scroll bar that comes makes the
    // viewport, and so the pages, narrower.
    if (requestQueued_ || !isVisible())
        return;
    requestQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        requestQueued_ = false;
        askForPagesInView();
    }, Qt::QueuedConnection);
}

void PdfPageView::askForPagesInView()
{
    if (!isVisible() || firstPagePainted_ || !document()
        || document()->status() != QPdfDocument::Status::Ready)
        return;
    // The view's paint asks its renderer for every page in view it has no image of, at the exact
    // size it draws it; painting a single pixel into a scratch image does that and nothing else.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    requesting_ = true;
    viewport()->render(&scratch, QPoint(), QRegion(0, 0, 1, 1), {});
    requesting_ = false;
}

void PdfPageView::imagesDropped()
{
    if (firstPagePainted_)
        return;
    firstPageRendered_ = false;
    // An image already asked for at the old size may still arrive; the one at the new size is
    // asked for after it, so it arrives later and replaces it.
    requestPagesInView();
}

void PdfPageView::paintEvent(QPaintEvent *event)
{
    QPdfView::paintEvent(event);
    if (requesting_)
        return;
    if (firstPageRendered_ && !firstPagePainted_) {
        firstPagePainted_ = true;
        emit firstPagePainted();
    }
}

void PdfPageView::resizeEvent(QResizeEvent *event)
{
    // Also called for the viewport's own resizes.
    QPdfView::resizeEvent(event);
    if (viewport()->size() == viewportSize_)
        return;
    viewportSize_ = viewport()->size();
    // A fit mode lays the pages out anew for the new width, at new sizes.
    if (zoomMode() != ZoomMode::Custom)
        imagesDropped();
}

void PdfPageView::showEvent(QShowEvent *event)
{
    QPdfView::showEvent(event);
    requestPagesInView();
}

void PdfPageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0)
            zoomBySteps(steps);
        event->accept();
        return;
    }
    QPdfView::wheelEvent(event);
}

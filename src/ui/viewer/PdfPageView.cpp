#include "PdfPageView.h"

#include <QGuiApplication>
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
    // The view renders through its own page renderer; its first image for page 0 is painted by the
    // next paint event.
    if (auto *renderer = findChild<QPdfPageRenderer *>()) {
        connect(renderer, &QPdfPageRenderer::pageRendered, this, [this](int page) {
            if (page == 0)
                firstPageRendered_ = true;
        });
    }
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

void PdfPageView::paintEvent(QPaintEvent *event)
{
    QPdfView::paintEvent(event);
    if (firstPageRendered_ && !firstPagePainted_) {
        firstPagePainted_ = true;
        emit firstPagePainted();
    }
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

/*
 * Loads the file and reports its first page once, at the end of a paint that follows the
 * renderer's delivery of page 0.
 */
#include "BarePdfView.h"

#include <QPdfPageRenderer>

BarePdfView::BarePdfView(const QString &file, std::function<void()> painted) : painted_(std::move(painted))
{
    // QPdfView offers no accessor for its renderer, so it is found by type among the children.
    if (auto *renderer = findChild<QPdfPageRenderer *>())
        connect(renderer, &QPdfPageRenderer::pageRendered, this,
                [this](int page) { rendered_ = rendered_ || page == 0; });
    setPageMode(PageMode::MultiPage);
    setZoomMode(ZoomMode::FitToWidth);
    document_.load(file);
    setDocument(&document_);
}

void BarePdfView::paintEvent(QPaintEvent *event)
{
    QPdfView::paintEvent(event);
    if (rendered_ && !reported_) {
        // Set before the call, so that a paint during the callback does not report again.
        reported_ = true;
        painted_();
    }
}

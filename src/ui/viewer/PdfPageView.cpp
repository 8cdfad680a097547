#include "PdfPageView.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
constexpr qreal kMinZoom = 0.1;
constexpr qreal kMaxZoom = 8.0;
constexpr qreal kZoomStep = 1.25;
constexpr int kScrollStep = 20;
}   // namespace

PdfPageView::PdfPageView(QWidget *parent) :
    QAbstractScrollArea(parent),
    // Points to pixels as QPdfView has it: the primary screen's logical resolution.
    pixelsPerPoint_(QGuiApplication::primaryScreen()->logicalDotsPerInch() / 72.0)
{
    renderer_ = new QPdfPageRenderer(this);
    renderer_->setObjectName(QStringLiteral("pageRenderer"));
    renderer_->setRenderMode(QPdfPageRenderer::RenderMode::MultiThreaded);
    connect(renderer_, &QPdfPageRenderer::pageRendered, this,
            [this](int page, QSize, const QImage &image, QPdfDocumentRenderOptions, quint64 id) {
                pageRendered(page, image, id);
            });
    measuring_.setInterval(0);
    connect(&measuring_, &QTimer::timeout, this, &PdfPageView::measureSomePages);
    release_.setSingleShot(true);
    release_.setInterval(kKeepImagesMs);
    connect(&release_, &QTimer::timeout, this, &PdfPageView::releaseImages);
    verticalScrollBar()->setSingleStep(kScrollStep);
    horizontalScrollBar()->setSingleStep(kScrollStep);
}

PdfPageView::~PdfPageView()
{
    // Qt PDF 6.4's renderer waits for its thread as it is destroyed but never frees it; leaving
    // the threaded mode first stops and frees it.
    renderer_->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
}

void PdfPageView::setDocument(QPdfDocument *document)
{
    if (document_ == document)
        return;
    disconnect(documentStatus_);
    document_ = document;
    // At once: the pane destroys the last document right after handing over the next.
    renderer_->setDocument(document);
    if (document)
        documentStatus_ = connect(document, &QPdfDocument::statusChanged, this, &PdfPageView::readDocument);
    readDocument();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void PdfPageView::readDocument()
{
    forgetPages();
    const bool ready = document_ && document_->status() == QPdfDocument::Status::Ready;
    QPointer<QPdfDocument> document = document_;
    sizes_.reset(ready ? document_->pageCount() : 0,
                 [document](int page) { return document ? document->pagePointSize(page) : QSizeF(); });
    if (sizes_.complete())
        measuring_.stop();
    else
        measuring_.start();
    relayout();
}

void PdfPageView::measureSomePages()
{
    // The PDF library serves one call at a time, and a page far into a long file takes the page
    // renderer up to a second to find: the sizes wait until the pages asked for have come, so
    // that the interface never waits for the renderer.
    if (!requests_.isEmpty()) {
        measuring_.stop();
        return;
    }
    const bool changed = sizes_.measureFor(kMeasureSlice);
    if (sizes_.complete())
        measuring_.stop();
    if (changed)
        relayout();
}

void PdfPageView::setZoomMode(ZoomMode mode)
{
    if (zoomMode_ == mode)
        return;
    zoomMode_ = mode;
    relayout();
}

void PdfPageView::setZoomFactor(qreal factor)
{
    if (zoomFactor_ == factor)
        return;
    zoomFactor_ = factor;
    relayout();
}

qreal PdfPageView::effectiveZoom() const
{
    if (zoomMode_ == ZoomMode::Custom || sizes_.points().isEmpty())
        return zoomFactor_;
    const qreal pageWidth = sizes_.points().first().width() * pixelsPerPoint_;
    if (pageWidth <= 0)
        return zoomFactor_;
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
    firstPagePainted_ = false;
}

void PdfPageView::relayout()
{
    PdfPageLayout::Input in;
    in.pagePoints = sizes_.points();
    in.zoom = zoomMode_;
    in.zoomFactor = zoomFactor_;
    in.pixelsPerPoint = pixelsPerPoint_;
    in.viewport = viewport()->size();
    in.margins = documentMargins();
    in.spacing = pageSpacing();
    layout_ = PdfPageLayout::place(in);

    const QSize shown = viewport()->size();
    const QSize whole = layout_.documentSize;
    horizontalScrollBar()->setRange(0, std::max(0, whole.width() - shown.width()));
    horizontalScrollBar()->setPageStep(shown.width());
    verticalScrollBar()->setRange(0, std::max(0, whole.height() - shown.height()));
    verticalScrollBar()->setPageStep(shown.height());
    updateCurrentPage();
    viewport()->update();
    requestPagesInView();
}

void PdfPageView::updateCurrentPage()
{
    const QRect visible = visibleArea();
    const QRect line(visible.x(), visible.y() + int(visible.height() * 0.4), visible.width(), 2);
    const auto [first, last] = layout_.pagesMeeting(line);
    const int page = first < last ? first : 0;
    if (page == currentPage_)
        return;
    currentPage_ = page;
    emit currentPageChanged(page);
}

QRect PdfPageView::visibleArea() const
{
    return QRect(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size());
}

QList<std::pair<int, QRect>> PdfPageView::pagesInView() const
{
    const QRect visible = visibleArea();
    const auto [first, last] = layout_.pagesMeeting(visible);
    QList<std::pair<int, QRect>> pages;
    for (int i = first; i < last; ++i)
        if (layout_.pages[i].intersects(visible))
            pages.append({i, layout_.pages[i]});
    return pages;
}

QSize PdfPageView::imageSize(const QRect &page) const
{
    return PdfPageLayout::imageWithin(page.size() * devicePixelRatioF(), maxImagePixels());
}

qint64 PdfPageView::maxImagePixels() const
{
    const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shown)
        return kMaxImagePixels;
    const QSize physical = shown->size() * shown->devicePixelRatio();
    return std::min(kMaxImagePixels, 8 * qint64(physical.width()) * physical.height());
}

qint64 PdfPageView::largestHeldImage() const
{
    qint64 largest = 0;
    for (const QImage &image : images_)
        largest = std::max(largest, qint64(image.width()) * image.height());
    return largest;
}

void PdfPageView::request(int page, QSize size)
{
    const auto asked = requests_.constFind(page);
    if (asked != requests_.cend() && asked->size == size)
        return;
    requests_.insert(page, {size, renderer_->requestPage(page, size)});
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
    QMetaObject::invokeMethod(
        this,
        [this] {
            requestQueued_ = false;
            askForPagesInView();
        },
        Qt::QueuedConnection);
}

void PdfPageView::askForPagesInView()
{
    if (!isVisible())
        return;
    for (const auto &[page, rect] : pagesInView()) {
        const auto held = images_.constFind(page);
        if (held == images_.cend() || held->size() != imageSize(rect))
            request(page, imageSize(rect));
    }
}

void PdfPageView::pageRendered(int page, const QImage &image, quint64 id)
{
    const auto asked = requests_.constFind(page);
    // Asked for at another size since, or for another document.
    if (asked == requests_.cend() || asked->id != id)
        return;
    requests_.erase(asked);
    images_.insert(page, image);
    viewport()->update();
    if (requests_.isEmpty() && !sizes_.complete())
        measuring_.start();
}

void PdfPageView::forgetPages()
{
    images_.clear();
    requests_.clear();
}

void PdfPageView::releaseImages()
{
    if (images_.isEmpty())
        return;
    images_.clear();
#ifdef __GLIBC__
    // The allocator keeps freed blocks of that size for the next ones; the next ones come in a
    // second at the earliest, so the memory goes back to the system now.
    malloc_trim(0);
#endif
}

void PdfPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().brush(QPalette::Dark));
    const QRect visible = visibleArea();
    const QRect dirty = event->rect().translated(visible.topLeft());
    painter.translate(-visible.topLeft());

    bool firstPageDrawn = false;
    QHash<int, QImage> inView;
    for (const auto &[page, rect] : pagesInView()) {
        const QSize size = imageSize(rect);
        const auto held = images_.constFind(page);
        if (rect.intersects(dirty)) {
            painter.fillRect(rect, Qt::white);
            // An image of another size (the zoom or the width changed) stands in, scaled,
            // until the one at the new size arrives.
            if (held != images_.cend())
                painter.drawImage(rect, *held);
            if (page == 0 && held != images_.cend() && held->size() == size)
                firstPageDrawn = true;
        }
        if (held == images_.cend() || held->size() != size)
            request(page, size);
        if (held != images_.cend())
            inView.insert(page, *held);
    }
    // Pages scrolled out of view are let go at once, the rest a while after this paint.
    images_.swap(inView);
    if (!images_.isEmpty())
        release_.start();

    if (firstPageDrawn && !firstPagePainted_) {
        firstPagePainted_ = true;
        emit firstPagePainted();
    }
}

void PdfPageView::resizeEvent(QResizeEvent *event)
{
    // Also called for the viewport's own resizes. A fit mode lays the pages out anew for the
    // new width, at new sizes.
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void PdfPageView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    requestPagesInView();
}

void PdfPageView::scrollContentsBy(int, int)
{
    updateCurrentPage();
    viewport()->update();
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
    QAbstractScrollArea::wheelEvent(event);
}

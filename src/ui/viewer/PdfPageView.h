#pragma once

#include <QPdfView>
#include <QSize>

// QPdfView with Ctrl+wheel zoom and a signal once the first page's image is on the screen. The
// images of the pages in view are asked for as soon as the view is shown and laid out, not at
// its first paint: a new window waits for the window manager before it is painted, and the pages
// render meanwhile.
class PdfPageView : public QPdfView {
    Q_OBJECT
public:
    explicit PdfPageView(QWidget *parent = nullptr);

    // The zoom factor in use, also while a fit mode computes it.
    qreal effectiveZoom() const;
    // Custom zoom from the factor in use, by a number of steps (negative: smaller); kept within
    // sensible bounds.
    void zoomBySteps(int steps);

    // Arms firstPagePainted for the next document.
    void resetFirstPaint();
    // Asks the page renderer, from the event loop, for the images of the pages in view that the
    // view has none of yet, at the size it will draw them; until the first page is painted, and
    // only while the view is shown with a document.
    void requestPagesInView();

signals:
    void firstPagePainted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // The view dropped the page images it had: the first page is not rendered any more.
    void imagesDropped();
    // What requestPagesInView does once the event loop gets to it.
    void askForPagesInView();

    bool firstPageRendered_ = false;
    bool firstPagePainted_ = false;
    bool requesting_ = false;
    bool requestQueued_ = false;
    QSize viewportSize_;
};

#pragma once

#include <QPdfView>

// QPdfView with Ctrl+wheel zoom and a signal once the first page's image is on the screen.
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

signals:
    void firstPagePainted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool firstPageRendered_ = false;
    bool firstPagePainted_ = false;
};

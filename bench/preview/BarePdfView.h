#pragma once

#include <QPdfDocument>
#include <QPdfView>
#include <functional>

// The baseline viewer: a plain QPdfView in a window of its own, fitted to the width. Calls
// painted once the first page's image has been drawn: the same moment the program's viewer
// reports.
class BarePdfView : public QPdfView {
    Q_OBJECT
public:
    BarePdfView(const QString &file, std::function<void()> painted);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPdfDocument document_;
    std::function<void()> painted_;
    bool rendered_ = false;
    bool reported_ = false;
};

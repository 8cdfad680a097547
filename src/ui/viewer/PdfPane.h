#pragma once

#include <QString>
#include <QWidget>

class PdfPageView;
class QLabel;
class QPdfDocument;
class QToolButton;
class QVBoxLayout;

// A PDF file as a preview: all pages one below the other, fitted to the width at first, zoom by
// the buttons, Ctrl+wheel or the +/- keys, the page shown and the page count, printing. A
// missing, empty or damaged file shows a short message in its place.
class PdfPane : public QWidget {
    Q_OBJECT
public:
    explicit PdfPane(QWidget *parent = nullptr);
    ~PdfPane() override;

    // Whether a document is shown; otherwise message() tells why not.
    bool open(const QString &path);
    // Lets go of the file at once.
    void close();

    QString message() const;
    // "strana 2 / 5": the page in the upper part of the view and the count.
    QString pageText() const;
    QPdfDocument *document() const { return document_; }
    PdfPageView *view() const { return view_; }

    void zoomIn();
    void zoomOut();
    void fitToWidth();
    // The print dialog, then the chosen pages.
    void print();

signals:
    void firstPagePainted();

private:
    void showMessage(const QString &text);
    // A new empty document: only destroying one lets go of its file.
    void replaceDocument();
    void updatePageText();

    QPdfDocument *document_ = nullptr;
    PdfPageView *view_ = nullptr;
    QWidget *toolBar_ = nullptr;
    QLabel *pageLabel_ = nullptr;
    QLabel *messageLabel_ = nullptr;
    QVBoxLayout *layout_ = nullptr;
};

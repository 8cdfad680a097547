#pragma once

#include "core/FileHandle.h"

#include <QString>
#include <QWidget>

class JobRunner;
class PdfPageView;
class QLabel;
class QPdfDocument;
class QToolButton;
class QVBoxLayout;

// A PDF file as a preview: all pages one below the other, fitted to the width at first, zoom by
// the buttons, Ctrl+wheel or the +/- keys, the page shown and the page count, printing. A
// missing, empty or damaged file shows a short message in its place.
//
// The file is read in a thread of its own: Qt PDF reads a file's whole cross-reference table and
// page tree as it opens it, over half a second for a file of 200,000 pages, and the interface
// must keep answering meanwhile. A normal document is there long before the window is painted.
class PdfPane : public QWidget {
    Q_OBJECT
public:
    explicit PdfPane(QWidget *parent = nullptr);
    ~PdfPane() override;

    // Starts reading the file; opened() tells when it is shown, or message() why not. `written`,
    // when given, is read instead of the file by that name (see PreviewWindow).
    void open(const QString &path, SharedFile written = nullptr);
    // Whether a file is being read.
    bool loading() const;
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
    // A file has been read: whether its document is shown (else message() tells why not).
    void opened(bool shown);
    void firstPagePainted();

private:
    void showMessage(const QString &text);
    // The read document (null: none), shown or with its error.
    void adopt(QPdfDocument *document, int error, const QString &path);
    // The document shown from now on (null: none); only destroying the last one lets go of its
    // file.
    void replaceDocument(QPdfDocument *next);
    void updatePageText();

    QPdfDocument *document_ = nullptr;
    JobRunner *loader_ = nullptr;
    PdfPageView *view_ = nullptr;
    QWidget *toolBar_ = nullptr;
    QLabel *pageLabel_ = nullptr;
    QLabel *messageLabel_ = nullptr;
    QVBoxLayout *layout_ = nullptr;
};

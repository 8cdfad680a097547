#pragma once

#include "core/FileHandle.h"

#include <QString>
#include <QWidget>

class PdfPane;
class QLabel;
class QStackedLayout;
class QTextBrowser;
class WebView;

// The preview window's viewer: shows what it is navigated to. A local PDF file in
// a PDF view, a local HTML page in a light text view, an http(s) page in the browser engine,
// which is loaded only for the first such page. What cannot be shown becomes a short message in
// the control; nothing is reported elsewhere.
class ContentViewer : public QWidget {
    Q_OBJECT
public:
    enum class Shown { Nothing, Pdf, Html, Web, Message };

    explicit ContentViewer(QWidget *parent = nullptr);
    ~ContentViewer() override;

    // Starts showing the address; does not wait for a page to load. Leaving a PDF lets go of
    // its file at once. A PDF address shows `written` instead of the file by that name, when given.
    void navigate(const QString &address, SharedFile written = nullptr);
    // The address last navigated to.
    QString location() const { return location_; }

    Shown shown() const { return shown_; }
    // The message shown instead of a page, or empty.
    QString message() const;
    PdfPane *pdfPane() const { return pdf_; }
    QTextBrowser *htmlView() const { return html_; }
    QWidget *webWidget() const;

signals:
    void navigated(const QString &address);
    void pdfFirstPagePainted();
    void webLoadFinished(bool ok);

private:
    void showPdf(const QString &path, SharedFile written);
    void showHtml(const QString &path);
    void showWeb(const QString &address);
    void showMessage(const QString &text);
    void releasePdf();

    QStackedLayout *stack_ = nullptr;
    PdfPane *pdf_ = nullptr;
    QTextBrowser *html_ = nullptr;
    WebView *web_ = nullptr;
    QLabel *message_ = nullptr;
    QString location_;
    Shown shown_ = Shown::Nothing;
};

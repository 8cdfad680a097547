#include "ContentViewer.h"

#include "PdfPane.h"
#include "ViewerAddress.h"
#include "WebEngineModule.h"
#include "WebViewPlugin.h"

#include <QFileInfo>
#include <QLabel>
#include <QStackedLayout>
#include <QTextBrowser>
#include <QUrl>
#include <utility>

ContentViewer::ContentViewer(QWidget *parent) : QWidget(parent)
{
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
}

ContentViewer::~ContentViewer()
{
    // The engine's view goes first, while this control can still take its last signals.
    if (web_) {
        web_->setLoadFinished({});
        delete web_->widget();
    }
}

void ContentViewer::navigate(const QString &address, SharedFile written)
{
    location_ = address;
    const ViewerAddress target = ViewerAddress::classify(address);
    if (target.kind != ViewerAddress::Kind::Pdf)
        releasePdf();
    switch (target.kind) {
    case ViewerAddress::Kind::Pdf: showPdf(target.localPath, std::move(written)); break;
    case ViewerAddress::Kind::Html: showHtml(target.localPath); break;
    case ViewerAddress::Kind::Web: showWeb(address); break;
    case ViewerAddress::Kind::Unknown:
        showMessage(QStringLiteral("Adresu %1 nelze zobrazit.").arg(address));
        break;
    }
    emit navigated(address);
}

QString ContentViewer::message() const
{
    if (shown_ == Shown::Message)
        return message_->text();
    if (shown_ == Shown::Pdf)
        return pdf_->message();
    return QString();
}

QWidget *ContentViewer::webWidget() const
{
    return web_ ? web_->widget() : nullptr;
}

void ContentViewer::showPdf(const QString &path, SharedFile written)
{
    if (pdf_) {
        pdf_->open(path, std::move(written));
    } else {
        // Opened before it joins the stack, which shows it: it comes up with its document, or
        // with its message, in one go.
        pdf_ = new PdfPane(this);
        connect(pdf_, &PdfPane::firstPagePainted, this, &ContentViewer::pdfFirstPagePainted);
        pdf_->open(path, std::move(written));
        stack_->addWidget(pdf_);
    }
    stack_->setCurrentWidget(pdf_);
    shown_ = Shown::Pdf;
}

void ContentViewer::showHtml(const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        showMessage(QStringLiteral("Stránka %1 nebyla nalezena.").arg(QFileInfo(path).fileName()));
        return;
    }
    if (!html_) {
        html_ = new QTextBrowser(this);
        html_->setFrameShape(QFrame::NoFrame);
        html_->setOpenLinks(false);
        stack_->addWidget(html_);
    }
    html_->setSource(QUrl::fromLocalFile(path));
    stack_->setCurrentWidget(html_);
    shown_ = Shown::Html;
}

void ContentViewer::showWeb(const QString &address)
{
    if (!web_) {
        WebViewPlugin *plugin = WebEngineModule::plugin();
        if (!plugin) {
            qWarning("mirvaklon: browser engine module not loaded: %s",
                     qPrintable(WebEngineModule::errorString()));
            showMessage(QStringLiteral("Prohlížeč webových stránek není k dispozici."));
            return;
        }
        web_ = plugin->createView(this);
        web_->setLoadFinished([this](bool ok) { emit webLoadFinished(ok); });
        stack_->addWidget(web_->widget());
    }
    web_->navigate(address);
    stack_->setCurrentWidget(web_->widget());
    shown_ = Shown::Web;
}

void ContentViewer::showMessage(const QString &text)
{
    // Made when first needed: most windows never show one.
    if (!message_) {
        message_ = new QLabel(this);
        message_->setAlignment(Qt::AlignCenter);
        message_->setWordWrap(true);
        stack_->addWidget(message_);
    }
    message_->setText(text);
    stack_->setCurrentWidget(message_);
    shown_ = Shown::Message;
}

void ContentViewer::releasePdf()
{
    if (!pdf_)
        return;
    if (isVisible()) {
        pdf_->close();
        return;
    }
    // Out of sight (its window is closing) the pane goes whole, with its document and so its
    // file: no paint of it can be under way, and destroying it costs less than hiding each of its
    // controls once more.
    delete std::exchange(pdf_, nullptr);
}

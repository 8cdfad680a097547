#include "PdfPane.h"

#include "PdfPageView.h"
#include "PdfPrint.h"
#include "jobs/JobRunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <fcntl.h>

namespace {

// A file that takes longer than this to read is shown as one that cannot be opened.
constexpr std::chrono::seconds kLoadLimit{60};

// A document read on a loader thread, handed to the interface thread; one never adopted goes
// with the last owner, on the interface thread it belongs to by then.
struct ReadDocument {
    QPdfDocument *document = nullptr;
    QPdfDocument::Error error = QPdfDocument::Error::Unknown;
    ReadDocument() = default;
    ReadDocument(const ReadDocument &) = delete;
    ReadDocument &operator=(const ReadDocument &) = delete;
    ~ReadDocument()
    {
        if (document)
            document->deleteLater();
    }
};

// On the loader thread: the document, read from `written` when given, else from the path.
std::shared_ptr<ReadDocument> readDocument(const QString &path, const SharedFile &written)
{
    auto read = std::make_shared<ReadDocument>();
    auto *document = new QPdfDocument;
    if (written) {
        // A descriptor of our own, closed with the file; it reads the same bytes.
        auto *file = new QFile(document);
        const int fd = ::fcntl(written->fd(), F_DUPFD_CLOEXEC, 0);
        if (fd >= 0 && file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            document->load(file);
            read->error = document->error();
        } else {
            if (fd >= 0)
                ::close(fd);
            read->error = QPdfDocument::Error::FileNotFound;
        }
    } else {
        read->error = document->load(path);
    }
    // Handed over from the thread it was made on, the only one that may.
    document->moveToThread(QCoreApplication::instance()->thread());
    read->document = document;
    return read;
}

QString loadMessage(QPdfDocument::Error error, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    switch (error) {
    case QPdfDocument::Error::FileNotFound: return QStringLiteral("Soubor %1 nebyl nalezen.").arg(name);
    case QPdfDocument::Error::InvalidFileFormat:
        if (QFileInfo(path).size() == 0)
            return QStringLiteral("Soubor %1 je prázdný.").arg(name);
        return QStringLiteral("Soubor %1 je poškozený nebo to není PDF.").arg(name);
    case QPdfDocument::Error::IncorrectPassword:
        return QStringLiteral("Soubor %1 je chráněn heslem.").arg(name);
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("Soubor %1 je zabezpečen způsobem, který nelze zobrazit.").arg(name);
    default: return QStringLiteral("Soubor %1 nelze otevřít.").arg(name);
    }
}

// Qt PDF sets its PDF library up with the first document that exists and tears it down, caches
// included, together with the last one. A preview window's documents live only as long as the
// window, so every new window would set the library up again, and its first page took about
// twice as long to draw. One empty document, kept for the rest of the run, keeps the library
// ready between windows.
void keepPdfLibraryReady()
{
    static const QPdfDocument *const idle = new QPdfDocument;
    Q_UNUSED(idle);
}

QToolButton *toolButton(const QString &text, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}   // namespace

PdfPane::PdfPane(QWidget *parent) : QWidget(parent)
{
    keepPdfLibraryReady();
    view_ = new PdfPageView(this);
    view_->setZoomMode(PdfPageView::ZoomMode::FitToWidth);
    connect(view_, &PdfPageView::firstPagePainted, this, &PdfPane::firstPagePainted);
    connect(view_, &PdfPageView::currentPageChanged, this, &PdfPane::updatePageText);
    loader_ = new JobRunner(this);

    toolBar_ = new QWidget(this);
    pageLabel_ = new QLabel(toolBar_);
    auto *zoomOutButton = toolButton(QStringLiteral("−"), QStringLiteral("zmenšit (Ctrl+kolečko)"), toolBar_);
    auto *zoomInButton = toolButton(QStringLiteral("+"), QStringLiteral("zvětšit (Ctrl+kolečko)"), toolBar_);
    auto *fitButton =
        toolButton(QStringLiteral("na šířku"), QStringLiteral("přizpůsobit šířce okna"), toolBar_);
    auto *printButton = toolButton(QStringLiteral("tisk"), QStringLiteral("vytisknout (Ctrl+P)"), toolBar_);
    connect(zoomOutButton, &QToolButton::clicked, this, &PdfPane::zoomOut);
    connect(zoomInButton, &QToolButton::clicked, this, &PdfPane::zoomIn);
    connect(fitButton, &QToolButton::clicked, this, &PdfPane::fitToWidth);
    connect(printButton, &QToolButton::clicked, this, &PdfPane::print);
    auto *bar = new QHBoxLayout(toolBar_);
    bar->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(pageLabel_);
    bar->addStretch();
    bar->addWidget(zoomOutButton);
    bar->addWidget(zoomInButton);
    bar->addWidget(fitButton);
    bar->addWidget(printButton);

    auto shortcut = [this](const QKeySequence &keys, void (PdfPane::*slot)()) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_Plus), &PdfPane::zoomIn);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), &PdfPane::zoomIn);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), &PdfPane::zoomIn);
    shortcut(QKeySequence(Qt::Key_Minus), &PdfPane::zoomOut);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), &PdfPane::zoomOut);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), &PdfPane::fitToWidth);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_P), &PdfPane::print);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    layout_->addWidget(toolBar_);
    layout_->addWidget(view_, 1);
    updatePageText();
}

PdfPane::~PdfPane()
{
    // A file still being read is waited for briefly, then left to its thread, which ends by itself.
    loader_->stop(std::chrono::milliseconds(100));
    // A document signals while it is destroyed, when this pane is gone already.
    if (document_)
        document_->disconnect(this);
}

void PdfPane::replaceDocument(QPdfDocument *next)
{
    QPdfDocument *old = std::exchange(document_, next);
    if (next) {
        next->setParent(this);
        connect(next, &QPdfDocument::pageCountChanged, this, &PdfPane::updatePageText);
    }
    view_->setDocument(next);
    if (old) {
        old->disconnect(this);
        delete old;
    }
}

void PdfPane::open(const QString &path, SharedFile written)
{
    view_->resetFirstPaint();
    // The last document goes first: nothing of it is rendered for the new zoom.
    replaceDocument(nullptr);
    view_->setZoomMode(PdfPageView::ZoomMode::FitToWidth);
    updatePageText();
    loader_->start(
        [this, path, written = std::move(written)]() -> JobRunner::Finish {
            const std::shared_ptr<ReadDocument> read = readDocument(path, written);
            return
                [this, read, path] { adopt(std::exchange(read->document, nullptr), int(read->error), path); };
        },
        kLoadLimit, [this, path] { adopt(nullptr, int(QPdfDocument::Error::Unknown), path); });
}

bool PdfPane::loading() const
{
    return loader_->running();
}

void PdfPane::adopt(QPdfDocument *document, int error, const QString &path)
{
    const auto status = QPdfDocument::Error(error);
    if (status != QPdfDocument::Error::None || !document) {
        delete document;
        showMessage(loadMessage(status, path));
        emit opened(false);
        return;
    }
    if (document->pageCount() <= 0) {
        delete document;
        showMessage(QStringLiteral("Soubor %1 neobsahuje žádnou stránku.").arg(QFileInfo(path).fileName()));
        emit opened(false);
        return;
    }
    replaceDocument(document);
    if (messageLabel_) {
        messageLabel_->hide();
        messageLabel_->clear();
    }
    toolBar_->show();
    view_->show();
    updatePageText();
    // A view already on the screen (one document after another) gets no show event.
    view_->requestPagesInView();
    emit opened(true);
}

void PdfPane::close()
{
    loader_->abandon();
    replaceDocument(nullptr);
    updatePageText();
}

QString PdfPane::message() const
{
    return messageLabel_ ? messageLabel_->text() : QString();
}

QString PdfPane::pageText() const
{
    return pageLabel_->text();
}

void PdfPane::showMessage(const QString &text)
{
    toolBar_->hide();
    view_->hide();
    // Made when first needed: a good file never needs one.
    if (!messageLabel_) {
        messageLabel_ = new QLabel(this);
        messageLabel_->setAlignment(Qt::AlignCenter);
        messageLabel_->setWordWrap(true);
        layout_->addWidget(messageLabel_, 1);
    }
    messageLabel_->setText(text);
    messageLabel_->show();
}

void PdfPane::updatePageText()
{
    const int count = document_ ? document_->pageCount() : 0;
    const int page = count > 0 ? view_->currentPage() + 1 : 0;
    pageLabel_->setText(QStringLiteral("strana %1 / %2").arg(page).arg(count));
}

void PdfPane::zoomIn()
{
    view_->zoomBySteps(1);
}

void PdfPane::zoomOut()
{
    view_->zoomBySteps(-1);
}

void PdfPane::fitToWidth()
{
    view_->setZoomMode(PdfPageView::ZoomMode::FitToWidth);
}

void PdfPane::print()
{
    if (!document_ || document_->pageCount() <= 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The dialog runs a nested event loop in which a new activation may close and destroy the
    // whole preview window, this pane and the dialog with it.
    QPointer<PdfPane> self(this);
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, this);
    dialog->setMinMax(1, document_->pageCount());
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    const int result = dialog->exec();
    if (!self)
        return;
    delete dialog;
    // Another document may have come meanwhile, or none.
    if (result == QDialog::Accepted && document_)
        PdfPrint::print(*document_, printer);
}

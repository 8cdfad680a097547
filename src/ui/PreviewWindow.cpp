#include "PreviewWindow.h"

#include "PreviewAddress.h"
#include "ui/ObjectNames.h"
#include "core/ErrorBox.h"
#include "settings/SettingsStore.h"
#include "settings/StoredKeys.h"
#include "viewer/ContentViewer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {
constexpr int kWidth = 800;
constexpr int kEdgeGap = 25;
constexpr int kPanelHeight = 41;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 35;
constexpr int kButtonTop = 5;
constexpr int kButtonRightGap = 11;
constexpr int kBrowserMargin = 3;

QFont buttonFont()
{
    // Tahoma first; on Linux a face of similar width, then any sans face.
    QFont f;
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                   QStringLiteral("Nimbus Sans"), QStringLiteral("Arial")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(13);
    return f;
}
}   // namespace

PreviewWindow::PreviewWindow(QWidget *owner, SettingsStore &storage, const QString &previewRequest,
                             const QString &companyNumber, std::function<QString()> programFolder) :
    QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
    storage_(storage), previewRequest_(previewRequest), companyNumber_(companyNumber),
    programFolder_(std::move(programFolder))
{
    setWindowTitle(QStringLiteral("Form3"));
    // Destroyed by the event loop once its close has completed, never inside the close itself.
    setAttribute(Qt::WA_DeleteOnClose);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    panel_ = new QWidget(this);
    panel_->setBackgroundRole(QPalette::Base);
    panel_->setAutoFillBackground(true);

    closeButton_ = new QPushButton(QStringLiteral("zavřít"), panel_);
    closeButton_->setFlat(true);
    closeButton_->setFont(buttonFont());
    closeButton_->setAutoDefault(false);
    closeButton_->setFocusPolicy(Qt::NoFocus);
    connect(closeButton_, &QPushButton::clicked, this,
            [this] { ErrorBox::guarded([this] { onCloseButton(); }); });

    viewer_ = new ContentViewer(this);
    setObjectNames({{panel_, "Panel1"}, {closeButton_, "JvTransparentButton1"}, {viewer_, "WebBrowser1"}});
    // Created at the size it will be shown at, so the page the show handler navigates to is laid
    // out once, not again when the geometry follows.
    resize(placeOn(primaryMonitor()).size());
}

PreviewWindow::~PreviewWindow() = default;

QRect PreviewWindow::placeOn(const QRect &monitor)
{
    return QRect(monitor.right() + 1 - (kWidth + kEdgeGap), monitor.top() + kEdgeGap, kWidth,
                 monitor.height() - 2 * kEdgeGap);
}

QRect PreviewWindow::primaryMonitor()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}

void PreviewWindow::processPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // A deferred destruction posted at this level would otherwise wait until control returns to
    // the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString PreviewWindow::indexAddress() const
{
    return PreviewAddress::fileAddress(executableFolder(), QStringLiteral("index.html"));
}

void PreviewWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window system's own show (after a minimise) is no new showing.
    if (!event->spontaneous())
        ErrorBox::guarded([this] { onShow(); });
}

void PreviewWindow::onShow()
{
    QString scripts;
    {
        const SettingsStore::Section http(storage_, StoredKeys::kHttpSection);
        scripts = storage_.readString(StoredKeys::kScripts, PreviewAddress::kDefaultScriptsAddress);
    }
    viewer_->navigate(PreviewAddress::forShowing(previewRequest_, companyNumber_, scripts, programFolder_()),
                      written_);

    // The primary monitor's full rectangle, not its work area.
    const QRect place = placeOn(primaryMonitor());
    resize(place.width(), height());
    resize(place.width(), place.height());
    move(x(), place.top());
    raise();
    move(place.left(), place.top());
}

void PreviewWindow::requestClose()
{
    // Qt ignores a close of a window that is already closing; the navigation is still repeated.
    if (closing_) {
        viewer_->navigate(indexAddress());
        return;
    }
    close();
}

void PreviewWindow::closeEvent(QCloseEvent *event)
{
    if (closing_) {
        viewer_->navigate(indexAddress());
    } else {
        ErrorBox::guarded([this] { onClose(); });
    }
    event->accept();
}

void PreviewWindow::onClose()
{
    closing_ = true;
    // The page navigated to is not for the eye: the window goes at once, unpainted.
    hide();
    viewer_->navigate(indexAddress());
    processPendingEvents();
    emit closed();
}

void PreviewWindow::onCloseButton()
{
    requestClose();
}

void PreviewWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    panel_->setGeometry(0, 0, w, kPanelHeight);
    closeButton_->setGeometry(w - kButtonRightGap - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);
    viewer_->setGeometry(kBrowserMargin, kPanelHeight + kBrowserMargin, w - 2 * kBrowserMargin,
                         height() - kPanelHeight - 2 * kBrowserMargin);
}

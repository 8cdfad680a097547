#include "TForm3.h"

#include "PreviewAddress.h"
#include "core/ErrorBox.h"
#include "settings/FormStorage.h"
#include "viewer/WebBrowser.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

QPointer<TForm3> OknoNahledu;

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
} // namespace

TForm3::TForm3(QWidget *owner, FormStorage &storage, const QString &ico, const QString &firma,
               std::function<QString()> programFolder)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      storage_(storage), ico_(ico), firma_(firma), programFolder_(std::move(programFolder))
{
    setWindowTitle(QStringLiteral("Form3"));
    // Destroyed by the event loop once its close has completed, never inside the close itself.
    setAttribute(Qt::WA_DeleteOnClose);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setBackgroundRole(QPalette::Base);
    Panel1->setAutoFillBackground(true);

    JvTransparentButton1 = new QPushButton(QStringLiteral("zavřít"), Panel1);
    JvTransparentButton1->setObjectName(QStringLiteral("JvTransparentButton1"));
    JvTransparentButton1->setFlat(true);
    JvTransparentButton1->setFont(buttonFont());
    JvTransparentButton1->setAutoDefault(false);
    JvTransparentButton1->setFocusPolicy(Qt::NoFocus);
    connect(JvTransparentButton1, &QPushButton::clicked, this,
            [this] { ErrorBox::guarded([this] { JvTransparentButton1Click(); }); });

    WebBrowser1 = new WebBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // Created at the size it will be shown at, so the page the show handler navigates to is laid
    // out once, not again when the geometry follows.
    resize(placeOn(QGuiApplication::primaryScreen()->geometry().size()).size());
}

TForm3::~TForm3() = default;

QRect TForm3::placeOn(const QSize &screen)
{
    return QRect(screen.width() - (kWidth + kEdgeGap), kEdgeGap, kWidth, screen.height() - 2 * kEdgeGap);
}

void TForm3::processPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // A deferred destruction posted at this level would otherwise wait until control returns to
    // the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString TForm3::indexAddress() const
{
    return PreviewAddress::fileAddress(programFolder_(), QStringLiteral("index.html"));
}

void TForm3::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window system's own show (after a minimise) is no new showing.
    if (!event->spontaneous())
        ErrorBox::guarded([this] { FormShow(); });
}

void TForm3::FormShow()
{
    storage_.setIniSection(QStringLiteral("http"));
    const QString skripty = storage_.ReadString(QStringLiteral("Skripty"), PreviewAddress::kDefaultSkripty);
    storage_.setIniSection(QString());
    WebBrowser1->Navigate(PreviewAddress::forShowing(ico_, firma_, skripty, programFolder_()));

    // The primary screen's full size, not its work area.
    const QRect place = placeOn(QGuiApplication::primaryScreen()->geometry().size());
    resize(place.width(), height());
    resize(place.width(), place.height());
    move(x(), place.top());
    raise();
    move(place.left(), place.top());
}

void TForm3::Close()
{
    // Qt ignores a close of a window that is already closing; the navigation is still repeated.
    if (closing_) {
        WebBrowser1->Navigate(indexAddress());
        return;
    }
    close();
}

void TForm3::closeEvent(QCloseEvent *event)
{
    if (closing_) {
        WebBrowser1->Navigate(indexAddress());
    } else {
        ErrorBox::guarded([this] { FormClose(); });
    }
    event->accept();
}

void TForm3::FormClose()
{
    closing_ = true;
    // The page navigated to is not for the eye: the window goes at once, unpainted.
    hide();
    WebBrowser1->Navigate(indexAddress());
    processPendingEvents();
    // A nested activation may meanwhile have shown a new window: that one stays referenced.
    if (OknoNahledu == this)
        OknoNahledu = nullptr;
}

void TForm3::JvTransparentButton1Click()
{
    Close();
}

void TForm3::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    Panel1->setGeometry(0, 0, w, kPanelHeight);
    JvTransparentButton1->setGeometry(w - kButtonRightGap - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);
    WebBrowser1->setGeometry(kBrowserMargin, kPanelHeight + kBrowserMargin, w - 2 * kBrowserMargin,
                             height() - kPanelHeight - 2 * kBrowserMargin);
}

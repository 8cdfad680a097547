#include "ui/TForm5.h"

#include "ui/DesktopAlert.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

namespace {

constexpr int kClientWidth = 369;
constexpr int kClientHeight = 117;

QFont formFont(int pixelSize)
{
    // The texts were fitted to Tahoma, seldom installed on Linux: faces of similar width next.
    QFont f;
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                   QStringLiteral("Nimbus Sans"), QStringLiteral("Arial")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    return f;
}

QPushButton *button(const QString &caption, const QRect &place, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setGeometry(place);
    // No default button: Enter presses only a button that has the focus.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

TForm5::TForm5(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("TarVel náhledy"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(kClientWidth, kClientHeight);
    setFont(formFont(11));

    // Created in the tab order.
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(226, 29, 121, 21);
    Button1 = button(QStringLiteral("storno"), {272, 72, 75, 25}, this);
    Button2 = button(QStringLiteral("OK"), {191, 72, 75, 25}, this);
    Label1 = new QLabel(QStringLiteral("Vložte/opravte číslo dokladu/IČ"), this);
    Label1->move(32, 32);
    Label1->adjustSize();
    QWidget::setTabOrder(Edit1, Button1);
    QWidget::setTabOrder(Button1, Button2);

    connect(Button1, &QPushButton::clicked, this, [this] { done(kCancel); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(kOk); });
}

TForm5::~TForm5() = default;

std::optional<QString> TForm5::ask(const QString &text)
{
    if (isVisible()) {
        raise();
        activateWindow();
        return std::nullopt;
    }
    Edit1->setText(text);
    // The box may be deleted inside its own loop only at program end; then there is no answer.
    QPointer<TForm5> self(this);
    const int result = exec();
    if (!self || result != kOk)
        return std::nullopt;
    return Edit1->text();
}

void TForm5::reject()
{
    // The caption's close button and every other rejection give the cancel result.
    done(kCancel);
}

void TForm5::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button takes Enter as a click; in the field Enter does nothing.
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget()); focused && focused->isEnabled())
            focused->click();
        event->accept();
        return;
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TForm5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreInWorkArea();
    // The first opening starts in the field with its text selected; later ones go back to the
    // control that had the focus at the last closing (the window keeps it).
    QWidget *target = shownBefore_ && focusWidget() ? focusWidget() : Edit1;
    shownBefore_ = true;
    target->setFocus(Qt::OtherFocusReason);
    if (target == Edit1)
        Edit1->selectAll();
    // The foreground steps run once the window is mapped, inside the modal loop.
    QMetaObject::invokeMethod(this, &TForm5::FormShow, Qt::QueuedConnection);
}

void TForm5::FormShow()
{
    if (!isVisible())
        return;
    NormalizeTopMosts();
    raise();
    activateWindow();
    QCoreApplication::processEvents();
    if (!isVisible())
        return;
    raise();
    QCoreApplication::processEvents();
    if (!isVisible())
        return;
    // The frame's size is known only once the window manager has framed the box.
    centreInWorkArea();
    // A window manager that refuses focus to a program not in front (openbox does, for a
    // request older than the user's last input there) gets the input focus set directly:
    // the box must take the keyboard.
    if (!isActiveWindow()) {
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(winId()), XCB_CURRENT_TIME);
            xcb_flush(x11->connection());
        }
    }
}

void TForm5::centreInWorkArea()
{
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    const QSize outer = frameGeometry().size().expandedTo(size());
    const QPoint topLeft(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    if (pos() != topLeft)
        move(topLeft);
}

void TForm5::NormalizeTopMosts()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            continue;
        if (qobject_cast<TForm5 *>(w) || qobject_cast<DesktopAlert *>(w))
            continue;
        // Out of the top-most band, on top of the ordinary windows: nothing puts it back.
        w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        if (!w->isVisible())
            w->show();   // changing the flags may have hidden it
    }
}

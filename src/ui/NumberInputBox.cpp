#include "ui/NumberInputBox.h"
#include "ui/MonitorPlace.h"

#include "ui/ObjectNames.h"
#include "ui/DesktopAlert.h"
#include "ui/FormFont.h"

#include "platform/WindowHints.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <functional>

namespace {

constexpr int kClientWidth = 369;
constexpr int kClientHeight = 117;

// Processes events until the condition holds, at most ms milliseconds.
bool processEventsUntil(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() >= ms)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);   // a short wait for the window manager, not a busy loop
    }
    return true;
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

}   // namespace

NumberInputBox::NumberInputBox(QWidget *parent) : QDialog(parent), hints_(createWindowHints())
{
    setWindowTitle(QStringLiteral("TarVel náhledy"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(kClientWidth, kClientHeight);
    setFont(formFont(11));

    // Created in the tab order.
    numberEdit_ = new QLineEdit(this);
    numberEdit_->setGeometry(226, 29, 121, 21);
    cancelButton_ = button(QStringLiteral("storno"), {272, 72, 75, 25}, this);
    okButton_ = button(QStringLiteral("OK"), {191, 72, 75, 25}, this);
    promptLabel_ = new QLabel(QStringLiteral("Vložte/opravte číslo dokladu/IČ"), this);
    promptLabel_->move(32, 32);
    promptLabel_->adjustSize();
    QWidget::setTabOrder(numberEdit_, cancelButton_);
    QWidget::setTabOrder(cancelButton_, okButton_);
    setObjectNames({{promptLabel_, "Label1"},
                    {numberEdit_, "Edit1"},
                    {cancelButton_, "Button1"},
                    {okButton_, "Button2"}});

    connect(cancelButton_, &QPushButton::clicked, this, [this] { done(kCancel); });
    connect(okButton_, &QPushButton::clicked, this, [this] { done(kOk); });
}

NumberInputBox::~NumberInputBox() = default;

std::optional<QString> NumberInputBox::ask(const QString &text)
{
    if (isVisible()) {
        raise();
        activateWindow();
        return std::nullopt;
    }
    numberEdit_->setText(text);
    setResult(0);
    if (!shownBefore_)
        learnFrameSize();
    // Shown and brought to the front before the loop begins; an answer given meanwhile (in the
    // pending events) ends the matter without a loop.
    show();
    QPointer<NumberInputBox> self(this);
    onShow();
    if (self && isVisible()) {
        // A loop of our own rather than the toolkit's modality, which would also shut out the
        // alert: a miss while the box waits shows it, and its close button and its message
        // must answer.
        QEventLoop loop;
        connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::DialogExec);
    }
    if (!self || result() != kOk)
        return std::nullopt;
    return numberEdit_->text();
}

void NumberInputBox::reject()
{
    // The caption's close button and every other rejection give the cancel result.
    done(kCancel);
}

void NumberInputBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button takes Enter as a click; in the field Enter does nothing.
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget()); focused && focused->isEnabled())
            focused->click();
        event->accept();
        return;
    case Qt::Key_Escape: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void NumberInputBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreInWorkArea();
    // The first opening starts in the field with its text selected; later ones go back to the
    // control that had the focus at the last closing (the window keeps it).
    QWidget *target = shownBefore_ && focusWidget() ? focusWidget() : numberEdit_;
    shownBefore_ = true;
    target->setFocus(Qt::OtherFocusReason);
    if (target == numberEdit_)
        numberEdit_->selectAll();
}

void NumberInputBox::onShow()
{
    if (!isVisible())
        return;
    takeOtherWindowsOffTop();
    activateWindow();   // the application to the foreground: the box is its active window
    QCoreApplication::processEvents();
    if (!isVisible())
        return;
    raise();
    QCoreApplication::processEvents();
    if (isVisible())
        settleInFront();
}

void NumberInputBox::settleInFront()
{
    if (!hints_->connected())
        return;
    // Once on screen: centred by its real frame, and with the keyboard. The window manager may
    // refuse the focus to a program that is not in front (openbox does when the request is
    // older than the user's last input elsewhere); the box takes it itself then.
    const auto mapped = [this] { return !isVisible() || (windowHandle() && windowHandle()->isExposed()); };
    if (!processEventsUntil(mapped, 1000) || !isVisible())
        return;
    centreInWorkArea();
    if (isActiveWindow())
        return;
    hints_->giveInputFocus(winId());
    processEventsUntil([this] { return !isVisible() || isActiveWindow(); }, 500);
}

void NumberInputBox::learnFrameSize()
{
    if (!hints_->connected())
        return;   // asking for the native window would create it before its time
    // Centring needs the frame's size, which the window manager tells only when asked (or once
    // it has framed the window, too late for the first showing).
    if (const std::optional<FrameMargins> m = hints_->frameMargins(winId(), std::chrono::milliseconds(300)))
        frame_ = QMargins(m->left, m->top, m->right, m->bottom);
}

void NumberInputBox::centreInWorkArea()
{
    const QScreen *s = MonitorPlace::monitorFor(*this);
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    // The frame as the toolkit knows it once the window manager has framed the box, before
    // that as the window manager told it. Read once: just after a new mapping the toolkit may
    // ask the server again and find the box not yet framed (no frame at all); and after the user
    // moved it, one of the two may still be the old place, a frame that does not enclose the box.
    const QRect f = frameGeometry();
    const QRect g = geometry();
    if (f != g && f.contains(g))
        frame_ =
            QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    const QSize outer = size().grownBy(frame_);
    const QPoint frameTopLeft = MonitorPlace::centred(area, outer);
    // The client area's place: unambiguous whether or not the toolkit knows the frame yet.
    const QRect client(frameTopLeft + QPoint(frame_.left(), frame_.top()), size());
    if (geometry() != client)
        setGeometry(client);
}

void NumberInputBox::takeOtherWindowsOffTop()
{
    const std::unique_ptr<WindowHints> hints = createWindowHints();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            continue;
        if (qobject_cast<NumberInputBox *>(w) || qobject_cast<DesktopAlert *>(w))
            continue;
        // Out of the top-most band, on top of the ordinary windows: nothing puts it back.
        // Changing the flags the ordinary way would unmap and map the window again.
        const Qt::WindowFlags flags = w->windowFlags() & ~Qt::WindowStaysOnTopHint;
        w->overrideWindowFlags(flags);
        if (QWindow *handle = w->windowHandle())
            handle->setFlags(flags);
        hints->leaveStayOnTopBand(w->winId());
    }
}

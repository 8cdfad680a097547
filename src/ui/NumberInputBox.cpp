#include "ui/NumberInputBox.h"

#include "ui/ObjectNames.h"
#include "ui/DesktopAlert.h"
#include "ui/FormFont.h"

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

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr int kClientWidth = 369;
constexpr int kClientHeight = 117;

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : XCB_NONE;
}

// A request to the window manager about one of our windows (EWMH client message to the root).
void tellWindowManager(xcb_connection_t *c, xcb_window_t window, const char *message, std::array<std::uint32_t, 5> data)
{
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
    if (!tree)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = internAtom(c, message);
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(c, 0, tree->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}

// _NET_FRAME_EXTENTS: left, right, top, bottom.
std::optional<QMargins> frameExtents(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 4), nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto *v = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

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

} // namespace

NumberInputBox::NumberInputBox(QWidget *parent) : QDialog(parent)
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
    setObjectNames({{promptLabel_, "Label1"}, {numberEdit_, "Edit1"}, {cancelButton_, "Button1"},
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
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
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
    xcb_connection_t *c = x11Connection();
    if (!c)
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
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(winId()), XCB_CURRENT_TIME);
    xcb_flush(c);
    processEventsUntil([this] { return !isVisible() || isActiveWindow(); }, 500);
}

void NumberInputBox::learnFrameSize()
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return;
    // Centring needs the frame's size, which the window manager tells only when asked (or once
    // it has framed the window, too late for the first showing).
    const auto window = xcb_window_t(winId());
    const xcb_atom_t extents = internAtom(c, "_NET_FRAME_EXTENTS");
    tellWindowManager(c, window, "_NET_REQUEST_FRAME_EXTENTS", {0, 0, 0, 0, 0});
    QElapsedTimer timer;
    timer.start();
    std::optional<QMargins> margins;
    while (!(margins = frameExtents(c, window, extents)) && timer.elapsed() < 300)
        QThread::msleep(5);
    if (margins)
        frame_ = *margins;
}

void NumberInputBox::centreInWorkArea()
{
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    // The frame as the toolkit knows it once the window manager has framed the box, before
    // that as the window manager told it.
    if (frameGeometry() != geometry()) {
        const QRect f = frameGeometry();
        const QRect g = geometry();
        frame_ = QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    }
    const QSize outer = size().grownBy(frame_);
    const QPoint frameTopLeft(area.x() + (area.width() - outer.width()) / 2,
                              area.y() + (area.height() - outer.height()) / 2);
    // The client area's place: unambiguous whether or not the toolkit knows the frame yet.
    const QRect client(frameTopLeft + QPoint(frame_.left(), frame_.top()), size());
    if (geometry() != client)
        setGeometry(client);
}

void NumberInputBox::takeOtherWindowsOffTop()
{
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
        if (xcb_connection_t *c = x11Connection()) {
            tellWindowManager(c, xcb_window_t(w->winId()), "_NET_WM_STATE",
                              {0 /* remove */, internAtom(c, "_NET_WM_STATE_ABOVE"),
                               internAtom(c, "_NET_WM_STATE_STAYS_ON_TOP"), 1 /* from an application */, 0});
        }
    }
}

#include "ui/WindowShutter.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace {

// What a user does to a window. A disabled widget ignores it, but the event filters of its
// controls see it first (the alert takes the click on its message so).
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: return true;
    default: return false;
    }
}

}   // namespace

WindowShutter::WindowShutter(const QWidget *dialog)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (staysOpen(w, dialog))
            continue;
        w->setEnabled(false);
        shut_.emplace_back(w);
    }
    // Ahead of every other filter: the input of a shut window goes nowhere.
    if (!shut_.empty())
        qApp->installEventFilter(this);
}

WindowShutter::~WindowShutter()
{
    qApp->removeEventFilter(this);
    for (const QPointer<QWidget> &w : shut_)
        if (w)
            w->setEnabled(true);
}

bool WindowShutter::staysOpen(const QWidget *window, const QWidget *dialog)
{
    if (!window->isVisible() || !window->isEnabled())
        return true;
    // The dialog and the windows it owns (QWidget::isAncestorOf stops at a window's edge).
    for (const QWidget *w = window; w; w = w->parentWidget())
        if (w == dialog)
            return true;
    // A menu or a tool tip closes by itself; the tray icon lives in the tray host, not in a frame
    // of the window manager, and keeps its menu within reach.
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip)
        return true;
    return window->windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

std::vector<QWidget *> WindowShutter::shutWindows() const
{
    std::vector<QWidget *> windows;
    for (const QPointer<QWidget> &w : shut_)
        if (w)
            windows.push_back(w);
    return windows;
}

bool WindowShutter::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (isInput(event->type()))
        return isShut(widget->window());
    if (!widget->isWindow())
        return false;
    // A window that leaves the screen is opened again at once: shown again later it answers.
    // A minimized window gets a hide event too, but stays visible.
    if (event->type() == QEvent::Hide && !widget->isVisible())
        open(widget);
    // A window the program brings to the front (raise()) is meant for the user now: the alert
    // showing a new message without leaving the screen, the input box asked for again.
    if (event->type() == QEvent::ZOrderChange && !event->spontaneous() && widget->isVisible())
        open(widget);
    return false;
}

bool WindowShutter::isShut(const QWidget *window) const
{
    return std::find(shut_.begin(), shut_.end(), window) != shut_.end();
}

void WindowShutter::open(QWidget *window)
{
    const auto it = std::find(shut_.begin(), shut_.end(), window);
    if (it == shut_.end())
        return;
    shut_.erase(it);
    window->setEnabled(true);
}

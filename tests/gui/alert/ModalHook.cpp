/*
 * Polls every 10 ms from the event loop.
 */
#include "ModalHook.h"

#include <QThread>
#include <QWidget>

ModalHook::ModalHook(QWidget *dialog, std::function<void()> during)
{
    const int level = QThread::currentThread()->loopLevel();
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this, dialog, level, during] {
        if (ran_ || !dialog->isVisible() || QThread::currentThread()->loopLevel() <= level)
            return;
        // Set before the call, since during() may run a nested loop where ticks would re-enter it.
        ran_ = true;
        timer_.stop();
        during();
    });
    timer_.start();
}

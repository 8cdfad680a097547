#pragma once

#include "EventWait.h"
#include "Process.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Helpers for tests on the test session's desktop. Everything that waits keeps our own events
// flowing: the program under test lives in this process.

// How the desktop tests run a command to its end: events processed meanwhile.
inline const RunOptions kOnTheDesktop{.timeoutMs = 20000, .handleEvents = true};
// xdotool acting as the user (pointer and keyboard); true when it succeeded.
bool xdotool(const QStringList &arguments);

// Another program's window that has the keyboard focus, as the window the user works in.
class ForeignWindow {
public:
    // An xmessage with the given title at the given place, activated.
    ForeignWindow(const QString &title, int x, int y);
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow &) = delete;
    ForeignWindow &operator=(const ForeignWindow &) = delete;

    unsigned window() const { return window_; }
    bool activate();

private:
    std::unique_ptr<QProcess> process_;
    unsigned window_ = 0;
};

#pragma once

#include "EventWait.h"
#include "MarkedText.h"
#include "Process.h"

#include <QProcess>
#include <QString>
#include <QTemporaryFile>
#include <functional>
#include <memory>

// How the capture tests run a command to its end: events processed meanwhile, for the commands
// that wait for a window of our own.
inline const RunOptions kWithEvents{.handleEvents = true};

// A small program of our own for the capture to read, in front with its one widget focused.
class CaptureTarget {
public:
    enum class Toolkit { Qt, Gtk };

    // widget: Qt "line", "plain", "password", "button"; GTK "entry", "view", "password",
    // "button", "label" (nothing focusable).
    CaptureTarget(Toolkit toolkit, const QString &widget, const QString &markedText);
    ~CaptureTarget();
    CaptureTarget(const CaptureTarget &) = delete;
    CaptureTarget &operator=(const CaptureTarget &) = delete;

    // Started, its window active and the widget focused; the reason when not.
    bool ready() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    qint64 pid() const { return process_.processId(); }
    QString title() const { return title_; }
    // Brings its window to the front again.
    bool activate();
    // Whether its window is the window manager's active window.
    bool isActive() const;
    // SIGSTOP and SIGCONT: a program that does not answer, and again one that does.
    void stop();
    void resume();

private:
    std::unique_ptr<QTemporaryFile> textFile_;   // a long text, handed over in a file
    QProcess process_;
    QString title_;
    QString error_;
    bool stopped_ = false;
};

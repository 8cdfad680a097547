/*
 * Runs a helper program whose one widget shows a given text, so that tests can capture from
 * another process. The constructor starts it, brings its window to the front and waits for its
 * "ready" line; the first step to fail leaves its reason in error_, which ready() tests. xdotool
 * finds and checks the window by title_. The destructor ends the program.
 */
#include "CaptureTarget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTemporaryFile>
#include <QThread>
#include <csignal>

CaptureTarget::CaptureTarget(Toolkit toolkit, const QString &widget, const QString &markedText)
{
    static int counter = 0;
    // Process id and counter keep titles apart, as in capture-target-4711-2; activate() matches
    // the whole title, so -1 does not find -12.
    title_ = QStringLiteral("capture-target-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // What a user's desktop with accessibility switched on gives every Qt program.
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // The tests themselves may run with QT_NO_GLIB=1, which the child would inherit.
    env.remove(QStringLiteral("QT_NO_GLIB"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("--widget"), widget, QStringLiteral("--title"), title_};
    // A command-line argument holds at most 128 KiB.
    if (markedText.size() > 10000) {
        // The limit counts UTF-16 units: 10000 of them make at most 30000 bytes of UTF-8.
        textFile_ = std::make_unique<QTemporaryFile>();
        if (!textFile_->open() || textFile_->write(markedText.toUtf8()) < 0 || !textFile_->flush()) {
            error_ = QStringLiteral("could not write its text");
            return;
        }
        args << QStringLiteral("--text-file") << textFile_->fileName();
    } else {
        args << QStringLiteral("--text") << markedText;
    }
    if (toolkit == Toolkit::Qt)
        process_.start(QStringLiteral(MV_CAPTURE_QT_TARGET), args);
    else
        process_.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{QStringLiteral(MV_CAPTURE_GTK_TARGET)} + args);
    if (!process_.waitForStarted()) {
        error_ = QStringLiteral("did not start");
        return;
    }
    // Must come before the wait for "ready": the Qt target prints it only once its window is
    // active.
    if (!activate()) {
        error_ = QStringLiteral("its window was not made active");
        return;
    }
    if (!waitFor([this] { return process_.canReadLine(); }, 15000)) {
        error_ = QStringLiteral("never reported ready");
        return;
    }
    const QByteArray line = process_.readLine().trimmed();
    if (line != "ready")
        error_ = QStringLiteral("said ") + QString::fromUtf8(line);
}

CaptureTarget::~CaptureTarget()
{
    // Also covers a failed start. Without a process pid() is 0, and kill() with 0 signals the
    // caller's own process group.
    if (process_.state() == QProcess::NotRunning)
        return;
    if (stopped_)
        resume();
    process_.kill();
    process_.waitForFinished(5000);
}

bool CaptureTarget::activate()
{
    // Found once mapped; a window manager that is still settling may refuse the first request.
    return waitFor(
        [this] {
            return runProgram(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--sync"),
                               QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                               QLatin1Char('^') + title_ + QLatin1Char('$'), QStringLiteral("windowactivate"),
                               QStringLiteral("--sync")},
                              {.timeoutMs = 15000, .handleEvents = true})
                       .exitCode == 0;
        },
        15000);
}

// The X server holds the window's name, so this also answers for a stopped program.
bool CaptureTarget::isActive() const
{
    const ProgramResult active =
        runProgram(QStringLiteral("xdotool"),
                   {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}, {.timeoutMs = 5000});
    return active.exitCode != -1 && QString::fromUtf8(active.output).trimmed() == title_;
}

void CaptureTarget::stop()
{
    ::kill(static_cast<pid_t>(pid()), SIGSTOP);
    stopped_ = true;
}

void CaptureTarget::resume()
{
    ::kill(static_cast<pid_t>(pid()), SIGCONT);
    stopped_ = false;
}

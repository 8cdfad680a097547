/*
 * Drives other programs on the desktop by running external tools. ForeignWindow starts its
 * process, waits until its window is visible, then activates it.
 */
#include "Session.h"

bool xdotool(const QStringList &arguments)
{
    return runProgram(QStringLiteral("xdotool"), arguments, kOnTheDesktop).exitCode == 0;
}

ForeignWindow::ForeignWindow(const QString &title, int x, int y) : process_(std::make_unique<QProcess>())
{
    process_->start(QStringLiteral("xmessage"),
                    {QStringLiteral("-title"), title, QStringLiteral("-geometry"),
                     QStringLiteral("+%1+%2").arg(x).arg(y), QStringLiteral("jiný program")});
    process_->waitForStarted();
    // The search takes a pattern, so ^ and $ demand the whole title.
    const QString found =
        programOutput(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')},
                      kOnTheDesktop);
    // Without a match value(0) is an empty string, which converts to 0, and activate() then
    // returns false.
    window_ = found.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toUInt();
    activate();
}

ForeignWindow::~ForeignWindow()
{
    process_->kill();
    process_->waitForFinished();
}

bool ForeignWindow::activate()
{
    return window_ != 0 &&
           xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window_)});
}

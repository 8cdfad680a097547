#include "Session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>



QString run(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForStarted();
    p.closeWriteChannel();
    waitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool xdotool(const QStringList &arguments)
{
    int code = -1;
    run(QStringLiteral("xdotool"), arguments, &code);
    return code == 0;
}

ForeignWindow::ForeignWindow(const QString &title, int x, int y) : process_(std::make_unique<QProcess>())
{
    process_->start(QStringLiteral("xmessage"),
                    {QStringLiteral("-title"), title, QStringLiteral("-geometry"),
                     QStringLiteral("+%1+%2").arg(x).arg(y), QStringLiteral("jiný program")});
    process_->waitForStarted();
    const QString found = run(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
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
    return window_ != 0 && xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window_)});
}

#pragma once

#include "EventWait.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

// Another program run to its end by a test: xdotool, xclip, xprop, xwininfo, ldd and the like.
// Programs that stay while the test goes on have lifecycles of their own and are not run here.
// Header only, so that a program borrowing single files of the test helpers needs nothing more.

struct ProgramResult {
    // -1 when it did not start, crashed or was killed for taking too long.
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

struct RunOptions {
    // Then it is killed.
    int timeoutMs = 10000;
    // Written to its standard input, which is closed after it in any case.
    QByteArray input{};
    // Whether this process's events go on while it runs. The program under test lives in the
    // test's process: a program that waits for our windows or our clipboard (xdotool --sync on
    // a window of ours, xclip taking the selection from us) needs them answered.
    bool handleEvents = false;
};

inline ProgramResult runProgram(const QString &program, const QStringList &arguments,
                                const RunOptions &options = {})
{
    ProgramResult result;
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted())
        return result;
    if (!options.input.isEmpty())
        p.write(options.input);
    p.closeWriteChannel();
    const bool ended = options.handleEvents && QCoreApplication::instance()
                           ? waitFor([&] { return p.state() == QProcess::NotRunning; }, options.timeoutMs)
                           : p.waitForFinished(options.timeoutMs);
    if (!ended) {
        p.kill();
        p.waitForFinished();
    } else if (p.exitStatus() == QProcess::NormalExit) {
        result.exitCode = p.exitCode();
    }
    result.output = p.readAllStandardOutput();
    result.errors = p.readAllStandardError();
    return result;
}

// What the program printed on its standard output; empty when it failed before printing.
inline QString programOutput(const QString &program, const QStringList &arguments,
                             const RunOptions &options = {})
{
    return QString::fromUtf8(runProgram(program, arguments, options).output);
}

#pragma once

#include "EventWait.h"
#include "Process.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <xcb/xcb.h>

// The platform tests run on the X display of the test session, in a QGuiApplication on xcb (the
// shared test main, mv_add_test(... MAIN x11)).

// Runs a command to its end, processing events meanwhile (the program may ask our clipboard or
// change our keyboard); its exit code, -1 when it failed.
int run(const QString &program, const QStringList &arguments);

// A process of ours that stays: started, its first output line read, ended by closing its
// input or by a kill in the destructor.
class Companion {
public:
    Companion(const QString &program, const QStringList &arguments,
              const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    ~Companion();
    // The first line it printed (empty when it printed none in time).
    QString firstLine();
    // The next line after those read so far (empty when none came in time).
    QString nextLine(int ms = 10000);
    void write(const QByteArray &data);
    void closeInput();
    void kill();
    bool finished(int ms = 5000);
    qint64 pid() const { return process_->processId(); }

private:
    std::unique_ptr<QProcess> process_;
    QString line_;
    bool haveLine_ = false;
};

// A client of its own for looking at and changing the X server behind the program's back.
class OwnConnection {
public:
    OwnConnection();
    ~OwnConnection();
    OwnConnection(const OwnConnection &) = delete;
    OwnConnection &operator=(const OwnConnection &) = delete;

    xcb_connection_t *get() const { return c_; }
    // The modifier and lock bits the keyboard has now.
    std::uint16_t modifierState() const;
    // The owner of the named selection ("CLIPBOARD"); XCB_NONE when nobody has it.
    xcb_window_t selectionOwner(const char *selection) const;
    // Waits until the server has handled everything sent so far.
    void sync() const;

private:
    xcb_connection_t *c_;
};

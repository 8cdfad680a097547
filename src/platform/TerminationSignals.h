#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT as calls on the interface thread. The session ends a program with
// these at logout; by default each ends it at once, outside the event loop, so nothing the program
// owes its settings file is written. Here the handler only writes the signal's number into a pipe
// (all it may safely do); the event loop reads the pipe and calls onSignal.
// A pipe rather than signals blocked for a signalfd: a blocked mask is inherited by every program
// started from here (the external viewer through xdg-open), which would then ignore the session's
// SIGTERM as well, while caught signals fall back to their defaults in a started program.
// One instance at a time; the signals return to their default action when it ends.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void(int)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

private:
    void readPending();

    std::function<void(int)> onSignal_;
    int readFd_ = -1;
    int writeFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

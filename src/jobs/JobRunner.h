#pragma once

#include "jobs/WorkerThread.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

// Runs database work off the interface thread, one piece at a time, so that the interface never
// waits for a server: the newest piece wins. The threads are kept for the next pieces.
//
// A piece of work (Work) runs on its thread with a WaitControl installed, and returns what the
// interface thread does with its result (Finish). Starting another piece abandons the running
// one: its waits end at once, its thread cleans up after itself, and its Finish never runs.
// Each piece has a deadline; past it the piece is abandoned and its timedOut runs instead. An
// error the work throws reaches the interface thread as the same exception, thrown from the
// Finish; every Finish runs through the guard (by default the program's error box).
class JobRunner : public QObject {
    Q_OBJECT
public:
    using Finish = std::function<void()>;
    using Work = std::function<Finish()>;
    using Guard = std::function<void(const Finish &)>;

    // How long a piece runs before the runner reports itself busy.
    static constexpr std::chrono::milliseconds kBusyAfter{400};

    explicit JobRunner(QObject *parent = nullptr);
    // Abandons the running piece and waits briefly for the threads to end (stop()).
    ~JobRunner() override;

    void start(Work work, std::chrono::milliseconds deadline, Finish timedOut);
    // Abandons the running piece, if any.
    void abandon();
    bool running() const { return current_ != nullptr; }
    bool busy() const { return busy_; }

    // Abandons every piece and waits at most `limit` for their threads; a thread still stuck in
    // a call that nothing can break off is left to the end of the process.
    void stop(std::chrono::milliseconds limit);

    void setGuard(Guard guard) { guard_ = std::move(guard); }
    // A guard that keeps the error a Finish throws in `error` instead of showing it.
    static Guard keepingError(std::exception_ptr &error);

    // Runs the calling thread's events until no piece runs; for tools and tests, which wait
    // for a result. The program itself never waits.
    void waitUntilDone();

signals:
    // True once a piece has run for kBusyAfter, false when none runs any more.
    void busyChanged(bool busy);
    // After a piece's Finish (or its timedOut) ran; not for abandoned pieces.
    void finished();

private:
    struct Job;
    struct Outcome;
    void hand(WorkerThread::Task task);
    void deliver(const std::shared_ptr<Job> &job, const Outcome &outcome);
    void retire(std::shared_ptr<Job> job);
    void onDeadline();
    void setBusy(bool busy);

    std::shared_ptr<Job> current_;
    std::vector<std::shared_ptr<Job>> retired_;   // abandoned, their work still ending
    std::vector<std::unique_ptr<WorkerThread>> workers_;   // kept for the next pieces
    Finish timedOut_;
    QTimer deadlineTimer_;
    QTimer busyTimer_;
    bool busy_ = false;
    Guard guard_;
};

/*
 * Carries each piece of work from the interface thread to a worker and its result back. start()
 * wraps the work in a task, and the worker posts the outcome to deliver() as a queued call, so the
 * runner's own members are used on the interface thread alone. A piece counts only while its Job
 * is current_: abandon() moves it to retired_, where it stays until its late delivery or stop(). A
 * Finish or timedOut runs after current_ is cleared, so it may start the next piece.
 */
#include "jobs/JobRunner.h"

#include "core/AppError.h"
#include "core/ErrorBox.h"
#include "db/WaitControl.h"

#include <QEventLoop>
#include <QMetaObject>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

struct JobRunner::Outcome {
    Finish finish;
    bool failed = false;
};

struct JobRunner::Job {
    explicit Job(WaitControl::Clock::time_point deadline) : control(deadline) {}

    WaitControl control;
    std::mutex mutex;
    std::condition_variable endedChanged;
    bool ended = false;
    JobRunner *runner = nullptr;   // cleared when the runner goes before the thread ends
};

namespace {

// The work's own thread: runs it and turns an error into a Finish that throws it again.
template <typename Outcome, typename Work>
Outcome runWork(const Work &work)
{
    try {
        return {work(), false};
    } catch (const AppError &e) {
        // The closure holds a copy of the message, because the exception is gone by the time the
        // interface thread runs it.
        return {[message = e.message()] { throw AppError(message); }, true};
    } catch (const std::exception &e) {
        return {[message = QString::fromUtf8(e.what())] { throw AppError(message); }, true};
    }
}

}   // namespace

JobRunner::JobRunner(QObject *parent) :
    QObject(parent), guard_([](const Finish &finish) { ErrorBox::guarded(finish); })
{
    deadlineTimer_.setSingleShot(true);
    deadlineTimer_.setTimerType(Qt::PreciseTimer);
    connect(&deadlineTimer_, &QTimer::timeout, this, &JobRunner::onDeadline);
    busyTimer_.setSingleShot(true);
    busyTimer_.setInterval(kBusyAfter);
    // A coarse timer may fire 5 % early: the busy icon is for lookups that did wait 0.4 s.
    busyTimer_.setTimerType(Qt::PreciseTimer);
    connect(&busyTimer_, &QTimer::timeout, this, [this] { setBusy(true); });
}

JobRunner::~JobRunner()
{
    stop(std::chrono::milliseconds(500));
}

void JobRunner::start(Work work, std::chrono::milliseconds deadline, Finish timedOut)
{
    abandon();
    auto job = std::make_shared<Job>(WaitControl::Clock::now() + deadline);
    job->runner = this;
    hand([job, work = std::move(work)]() mutable -> std::function<void()> {
        Outcome outcome;
        {
            const WaitControl::Scope scope(job->control);
            outcome = runWork<Outcome>(work);
            // What the work holds (its connection, its closures' copies) goes on this thread.
            work = nullptr;
        }
        // Announced once the thread is free for the next piece.
        return [job, outcome] {
            // Held while posting too: stop() clears runner under the same mutex, so the runner
            // cannot be destroyed between the check and the call.
            const std::lock_guard lock(job->mutex);
            job->ended = true;
            job->endedChanged.notify_all();
            if (job->runner)
                QMetaObject::invokeMethod(
                    job->runner, [runner = job->runner, job, outcome] { runner->deliver(job, outcome); },
                    Qt::QueuedConnection);
        };
    });
    // The worker may have finished already, but deliver() waits for the event loop and so cannot
    // run before current_ is set.
    current_ = std::move(job);
    timedOut_ = std::move(timedOut);
    deadlineTimer_.start(deadline);
    if (!busy_ && !busyTimer_.isActive())
        busyTimer_.start();
}

void JobRunner::hand(WorkerThread::Task task)
{
    // A refused task is not moved from, so the same one can be offered to the next worker.
    for (const std::unique_ptr<WorkerThread> &worker : workers_)
        if (worker->tryRun(task))
            return;
    // Every thread is busy, with an abandoned piece still ending: one more.
    workers_.push_back(std::make_unique<WorkerThread>());
    workers_.back()->tryRun(task);
}

void JobRunner::abandon()
{
    if (!current_)
        return;
    deadlineTimer_.stop();
    timedOut_ = nullptr;
    retire(std::exchange(current_, nullptr));
    // The next piece counts from zero: started 300 ms into this one, it still gets the full 400 ms
    // before busy shows.
    busyTimer_.stop();
    setBusy(false);
}

void JobRunner::retire(std::shared_ptr<Job> job)
{
    job->control.cancel();
    retired_.push_back(std::move(job));
}

void JobRunner::deliver(const std::shared_ptr<Job> &job, const Outcome &outcome)
{
    if (job != current_) {
        // Abandoned: nothing is shown for it.
        retired_.erase(std::remove(retired_.begin(), retired_.end(), job), retired_.end());
        return;
    }
    current_ = nullptr;
    deadlineTimer_.stop();
    busyTimer_.stop();
    setBusy(false);
    // An error caused by the deadline is reported as the deadline, whichever came first.
    const Finish timedOut = std::exchange(timedOut_, nullptr);
    // A result that succeeded after the deadline is still shown; only a failure is swapped, and
    // only if a timedOut was given.
    const bool late = outcome.failed && job->control.expired() && timedOut;
    guard_(late ? timedOut : outcome.finish);
    emit finished();
}

void JobRunner::onDeadline()
{
    if (!current_)
        return;
    // Taken out first, as abandon() clears it.
    const Finish timedOut = std::exchange(timedOut_, nullptr);
    abandon();
    if (timedOut)
        guard_(timedOut);
    emit finished();
}

void JobRunner::stop(std::chrono::milliseconds limit)
{
    abandon();
    // One end time for all the waits: if the jobs use 300 of 500 ms, the workers share the
    // remaining 200.
    const auto until = std::chrono::steady_clock::now() + limit;
    for (const std::shared_ptr<Job> &job : retired_) {
        std::unique_lock lock(job->mutex);
        job->runner = nullptr;
        job->endedChanged.wait_until(lock, until, [&] { return job->ended; });
    }
    retired_.clear();
    for (std::unique_ptr<WorkerThread> &worker : workers_)
        if (!worker->finish(until))
            WorkerThread::abandon(std::move(worker));
    workers_.clear();
}

JobRunner::Guard JobRunner::keepingError(std::exception_ptr &error)
{
    // The error is held by reference and must outlive the guard; a Finish that throws nothing
    // leaves it as it was.
    return [&error](const Finish &finish) {
        try {
            finish();
        } catch (...) {
            error = std::current_exception();
        }
    };
}

void JobRunner::waitUntilDone()
{
    if (!current_)
        return;
    // finished() comes from this thread's event loop, so it cannot slip by before exec().
    QEventLoop loop;
    connect(this, &JobRunner::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

void JobRunner::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    emit busyChanged(busy);
}

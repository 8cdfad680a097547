/*
 * Keeps one thread looping over a single task slot guarded by mutex_: tryRun() fills it, loop()
 * empties it and runs the task unlocked. finish() sets quit_, after which tasks are refused but
 * one already taken over still runs.
 */
#include "jobs/WorkerThread.h"

#include <memory>

// thread_ is declared last, so the mutex and flags exist before loop() uses them.
WorkerThread::WorkerThread() : thread_([this] { loop(); })
{}

WorkerThread::~WorkerThread()
{
    if (thread_.joinable())
        thread_.join();
}

bool WorkerThread::tryRun(Task &task)
{
    const std::lock_guard lock(mutex_);
    if (busy_ || quit_)
        return false;
    task_ = std::move(task);
    busy_ = true;
    changed_.notify_all();
    return true;
}

void WorkerThread::loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return task_ || quit_; });
        if (!task_)
            break;
        Task task = std::move(task_);
        task_ = nullptr;
        lock.unlock();
        std::function<void()> after = task();
        task = nullptr;
        lock.lock();
        // Freed before after() runs; a task accepted meanwhile stays in task_, and the next wait
        // returns at once.
        busy_ = false;
        changed_.notify_all();
        if (after) {
            lock.unlock();
            after();
            after = nullptr;
            lock.lock();
        }
    }
    ended_ = true;
    changed_.notify_all();
}

bool WorkerThread::finish(std::chrono::steady_clock::time_point until)
{
    std::unique_lock lock(mutex_);
    quit_ = true;
    changed_.notify_all();
    if (!changed_.wait_until(lock, until, [this] { return ended_; }))
        return false;
    lock.unlock();
    thread_.join();
    return true;
}

void WorkerThread::abandon(std::unique_ptr<WorkerThread> worker)
{
    // The thread still uses the object: both go with the process.
    worker->thread_.detach();
    worker.release();
}

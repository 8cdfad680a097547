#pragma once

#include <condition_variable>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A thread that runs one task at a time and then waits for the next, so that work handed over
// often does not pay for a new thread each time.
class WorkerThread {
public:
    // A task returns what to do once the thread counts as free again (e.g. announce its result):
    // the next task may already be handed over while that runs.
    using Task = std::function<std::function<void()>()>;

    WorkerThread();
    // Only for a thread that has ended (join()); a thread left to run is let go with detach().
    ~WorkerThread();
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Takes the task over (moving it away) when the thread is free; false when it is busy.
    bool tryRun(Task &task);
    // Asks the thread to end once free, and waits until `until` for it; true when it ended.
    bool finish(std::chrono::steady_clock::time_point until);
    // Lets a thread that did not end run on by itself to the end of the process.
    static void abandon(std::unique_ptr<WorkerThread> worker);

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    Task task_;
    bool busy_ = false;
    bool quit_ = false;
    bool ended_ = false;
    std::thread thread_;
};

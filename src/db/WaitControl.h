#pragma once

#include <atomic>
#include <chrono>
#include <mutex>

// Bounds and breaks off the waits of one piece of database work running on a thread of its own.
//
// The work's thread installs the control (Scope); every connection it then opens waits for its
// server through wait() instead of the client library's own poll, so a wait ends at the
// deadline or as soon as another thread calls cancel(), whichever comes first, and otherwise
// after the library's own limit. Waits the library makes inside the TLS layer do not pass
// through wait(): cancel() also shuts the connection's socket down, which ends those at once.
class WaitControl {
public:
    using Clock = std::chrono::steady_clock;

    explicit WaitControl(Clock::time_point deadline);
    ~WaitControl();
    WaitControl(const WaitControl &) = delete;
    WaitControl &operator=(const WaitControl &) = delete;

    // Any thread: every wait of the work ends now, and every later one at once.
    void cancel();
    bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }
    bool expired() const { return Clock::now() >= deadline_; }
    // Cancelled or past the deadline: the work should not go on.
    bool stopped() const { return cancelled() || expired(); }

    // Runs step unless the work has been cancelled; a cancel() from another thread waits
    // until the step is over, so once cancel() has returned the step never runs.
    template <typename Step>
    bool unlessCancelled(Step &&step)
    {
        const std::lock_guard lock(mutex_);
        if (cancelled())
            return false;
        step();
        return true;
    }

    // The work's thread: the socket of the connection it is talking on, or -1 when it closes
    // (the control holds a duplicate, which would keep the connection open).
    void watch(int socket);

    // Waits until the socket is ready for reading (or writing), for at most timeoutMs (zero or
    // less: no limit of its own), and never past the deadline or a cancel. Returns 1 when ready,
    // 0 when the time ran out or the work was cancelled, -1 on an error (errno set).
    int wait(int socket, bool forRead, int timeoutMs);

    // The control installed on the calling thread, or none.
    static WaitControl *current();

    // Installs a control on the calling thread for the life of the scope.
    class Scope {
    public:
        explicit Scope(WaitControl &control);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        WaitControl *previous_;
    };

private:
    void watchLocked(int socket);

    const Clock::time_point deadline_;
    std::atomic<bool> cancelled_{false};
    int wakeup_ = -1;   // an eventfd, readable once cancelled
    mutable std::mutex mutex_;
    int socket_ = -1;   // a duplicate of the watched socket: shutting it down never hits a reused number
    int watched_ = -1;   // the number the work's thread knows that socket by (that thread only)
};

#include "WaitControl.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

thread_local WaitControl *t_current = nullptr;

// The library may close a socket and open the next one under the same number.
bool sameSocket(int a, int b)
{
    struct stat sa {};
    struct stat sb {};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}   // namespace

WaitControl::WaitControl(Clock::time_point deadline) :
    deadline_(deadline), wakeup_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{}

WaitControl::~WaitControl()
{
    watch(-1);
    if (wakeup_ >= 0)
        ::close(wakeup_);
}

void WaitControl::cancel()
{
    const std::lock_guard lock(mutex_);
    if (cancelled_.exchange(true, std::memory_order_acq_rel))
        return;
    if (wakeup_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeup_, &one, sizeof one);
    }
    // A read blocked in the TLS layer returns once its socket is shut down.
    if (socket_ >= 0)
        ::shutdown(socket_, SHUT_RDWR);
}

void WaitControl::watch(int socket)
{
    const std::lock_guard lock(mutex_);
    watchLocked(socket);
}

void WaitControl::watchLocked(int socket)
{
    watched_ = socket;
    if (socket >= 0 && socket_ >= 0 && sameSocket(socket, socket_))
        return;
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = socket >= 0 ? ::fcntl(socket, F_DUPFD_CLOEXEC, 0) : -1;
    if (socket_ >= 0 && cancelled())
        ::shutdown(socket_, SHUT_RDWR);
}

int WaitControl::wait(int socket, bool forRead, int timeoutMs)
{
    // A wait on a connection still being made tells which socket to shut down on cancel. The
    // connection closing tells watch(-1), so a number seen before is the same socket.
    if (socket != watched_) {
        const std::lock_guard lock(mutex_);
        watchLocked(socket);
    }
    pollfd fds[2] = {{socket, short(forRead ? POLLIN : POLLOUT), 0}, {wakeup_, POLLIN, 0}};
    const Clock::time_point ownLimit =
        timeoutMs > 0 ? Clock::now() + std::chrono::milliseconds(timeoutMs) : Clock::time_point::max();
    const Clock::time_point until = std::min(ownLimit, deadline_);
    for (;;) {
        if (cancelled())
            return 0;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return 0;
        const int rc = ::poll(fds, wakeup_ >= 0 ? 2 : 1, int(std::min<long long>(left, 60'000)));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return -1;
        if (fds[0].revents != 0)
            return 1;
    }
}

WaitControl *WaitControl::current()
{
    return t_current;
}

WaitControl::Scope::Scope(WaitControl &control) : previous_(std::exchange(t_current, &control))
{}

WaitControl::Scope::~Scope()
{
    t_current = previous_;
}

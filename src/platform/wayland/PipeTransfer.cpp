/*
 * Drains a pipe into memory under a size limit and a deadline. readAll owns the descriptor and
 * closes it on every path, while transfer loops over non-blocking reads and polls only when the
 * pipe has nothing to give. Bytes gathered before a failure are dropped.
 */
#include "platform/wayland/PipeTransfer.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr qsizetype kChunk = 64 * 1024;

}   // namespace

std::optional<QByteArray> PipeTransfer::readAll(int fd)
{
    QByteArray bytes;
    outcome_ = fd < 0 ? Outcome::Failed : transfer(fd, bytes);
    if (fd >= 0)
        ::close(fd);
    if (outcome_ != Outcome::Complete)
        return std::nullopt;
    return bytes;
}

PipeTransfer::Outcome PipeTransfer::transfer(int fd, QByteArray &bytes)
{
    // Never blocked in read(): a writer that stops half-way must not hold us past the deadline.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return Outcome::Failed;
    TransferLimit limit(maxBytes_);
    char buffer[kChunk];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return Outcome::Complete;
        if (got > 0) {
            // Asked before the append, so the chunk that would pass the limit is never stored.
            if (!limit.takeChunk(std::uint64_t(got)))
                return Outcome::TooLarge;
            bytes.append(buffer, got);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Outcome::Failed;
        // Rounded up: with 0.4 ms left the wait is 1 ms, not an early timeout.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        if (left <= 0)
            return Outcome::TimedOut;
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, int(std::min<long long>(left, 1000))) < 0 && errno != EINTR)
            return Outcome::Failed;
    }
}

/*
 * Wraps the socket and eventfd calls that a poll loop needs on 127.0.0.1. The descriptors it makes
 * are non-blocking and close-on-exec, and the caller has to close them. Setting up a listener or
 * wakeup throws on failure, while accepting and connecting return a negative value, so one lost
 * connection need not end the loop.
 */
#include "LoopbackSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace mvtest::loopback {
namespace {

sockaddr_in loopbackAddress(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

void noDelay(int fd)
{
    // Without this, small writes such as a proxy's single trickled bytes could be held back and
    // merged.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}   // namespace

int listenOnFreePort(int *port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    // Port 0 lets the kernel choose; getsockname then overwrites address with the port it chose.
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("cannot listen on a loopback port");
    }
    *port = ntohs(address.sin_port);
    return fd;
}

int acceptWaiting(int listener)
{
    const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0)
        noDelay(fd);
    return fd;
}

// With *pending true, wait until the socket is writable, then ask connectError(); on -1 *pending
// is left unset.
int startConnect(int port, bool *pending)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    noDelay(fd);
    const sockaddr_in address = loopbackAddress(port);
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        *pending = false;
        return fd;
    }
    if (errno == EINPROGRESS) {
        *pending = true;
        return fd;
    }
    close(fd);
    return -1;
}

int connectError(int fd)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

int makeWakeup()
{
    const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("eventfd failed");
    return fd;
}

void wake(int wakeup)
{
    // An eventfd adds up what is written: three wakes before a drain make 3, which one read resets
    // to 0.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeup, &one, sizeof one);
}

void drain(int wakeup)
{
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(wakeup, &count, sizeof count);
}

}   // namespace mvtest::loopback

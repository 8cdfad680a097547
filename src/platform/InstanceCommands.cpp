/*
 * Carries a command from a later start to the running instance over a Unix stream socket. The
 * sender connects, writes the command's name and a newline, and waits for the answer; the server's
 * notifier wakes it to accept, check the peer's user, read the line, answer and queue the
 * callback. Both ends go through the same address, read and write helpers and the same name table,
 * so they agree on the format. Only the server needs a running event loop.
 */
#include "platform/InstanceCommands.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <chrono>
#include <cstring>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Indexed by the enum's value, so the order must match InstanceCommand: Settings is 1 and gives
// "settings".
constexpr const char *kNames[] = {"activate", "settings", "quit"};
constexpr InstanceCommand kCommands[] = {InstanceCommand::Activate, InstanceCommand::Settings,
                                         InstanceCommand::Quit};
// A peer that connects and then says nothing holds the interface thread this long at most.
constexpr int kPeerWaitMs = 500;
constexpr std::size_t kLineLimit = 32;

std::string nameOf(InstanceCommand command)
{
    return kNames[static_cast<int>(command)];
}

bool addressFor(const std::string &path, sockaddr_un &address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // One byte stays free for the terminating zero that the memset leaves: with a 108-byte
    // sun_path the longest path is 107 bytes.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Reads one line of at most kLineLimit bytes within the time left; empty when none came.
std::string readLine(int fd, std::chrono::steady_clock::time_point until)
{
    std::string line;
    while (line.size() <= kLineLimit) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                .count();
        // Must come before poll(), where a negative timeout would mean waiting without end.
        if (left <= 0)
            return {};
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, int(left));
        // The time left is worked out anew on each round, so interruptions do not extend the
        // deadline.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char buffer[kLineLimit + 1];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return {};
        line.append(buffer, std::size_t(n));
        // A line may arrive in pieces, hence the search over all bytes so far; what follows the
        // newline is dropped.
        if (const auto end = line.find('\n'); end != std::string::npos)
            return line.substr(0, end);
    }
    return {};
}

void writeAll(int fd, const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // Without MSG_NOSIGNAL, a peer that has already closed would end this process with
        // SIGPIPE. send() may also take only part of the text, so the loop goes on from done.
        const ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

}   // namespace

std::string argumentOf(InstanceCommand command)
{
    return "--" + nameOf(command);
}

std::optional<InstanceCommand> commandOfArgument(const std::string &argument)
{
    for (InstanceCommand command : kCommands)
        if (argument == argumentOf(command))
            return command;
    return std::nullopt;
}

InstanceCommandServer::InstanceCommandServer(std::function<void(InstanceCommand)> onCommand) :
    onCommand_(std::move(onCommand))
{}

InstanceCommandServer::~InstanceCommandServer()
{
    // Goes first, while the descriptor it watches is still open. Calls queued with the notifier as
    // their context are dropped with it, so none reaches a destroyed server.
    notifier_.reset();
    // fd_ is set only once listen() has succeeded, so a server that never listened unlinks
    // nothing.
    if (fd_ >= 0) {
        close(fd_);
        unlink(path_.c_str());
    }
}

bool InstanceCommandServer::listen(const std::string &path)
{
    sockaddr_un address{};
    if (fd_ >= 0 || !addressFor(path, address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // bind() refuses a path that exists, even when the process that made the socket is gone.
    unlink(path.c_str());
    // Only the user may connect; the folder already says so, the socket's mode says it again.
    const mode_t previous = umask(0077);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    // Restored before the result is looked at, so a failed bind() does not leave the tighter mask
    // in place.
    umask(previous);
    if (!bound || ::listen(fd, 4) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { acceptPending(); });
    return true;
}

void InstanceCommandServer::acceptPending()
{
    for (;;) {
        // The listening socket is non-blocking, which lets this loop end once the queue is empty.
        const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) {
            if (errno == EINTR)
                continue;
            return;   // EAGAIN: all taken
        }
        ucred credentials{};
        socklen_t size = sizeof credentials;
        std::optional<InstanceCommand> command;
        // The kernel supplies these credentials, not the peer. Another user's connection is closed
        // without an answer.
        if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
            credentials.uid == getuid()) {
            const std::string line =
                readLine(peer, std::chrono::steady_clock::now() + std::chrono::milliseconds(kPeerWaitMs));
            for (InstanceCommand candidate : kCommands)
                if (line == nameOf(candidate))
                    command = candidate;
            // Answered before the command runs, so the sender does not wait for a dialog to close
            // and "quit" still gets its reply. An empty or timed-out line matches no name and
            // gives "unknown".
            writeAll(peer, command ? "ok\n" : "unknown\n");
        }
        close(peer);
        // From the event loop, never from inside this notification: the command may open dialogs
        // or end the program.
        if (command && onCommand_)
            QMetaObject::invokeMethod(
                notifier_.get(), [this, c = *command] { onCommand_(c); }, Qt::QueuedConnection);
    }
}

bool sendInstanceCommand(const std::string &path, InstanceCommand command, int timeoutMs)
{
    sockaddr_un address{};
    if (!addressFor(path, address))
        return false;
    // One deadline covers connecting and the answer: of 2000 ms, 300 spent on retries leave 1700
    // for the reply.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        // A fresh socket for each try, as the state of one whose connect() failed is unspecified.
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            writeAll(fd, nameOf(command) + '\n');
            const bool taken = readLine(fd, until) == "ok";
            close(fd);
            return taken;
        }
        close(fd);
        // Not listening yet: the instance holds the entry but is still starting.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

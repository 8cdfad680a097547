#include "LoopbackProxy.h"

#include "LoopbackSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <deque>
#include <optional>

namespace mvtest {
namespace {

using Clock = std::chrono::steady_clock;

// A side is not read while this much of what it sent waits for the other side.
constexpr std::size_t kMaxWaiting = 4u << 20;
constexpr std::size_t kReadSize = 64u << 10;

// One read from a side, to be delivered to the other side at `due`.
struct Chunk {
    Clock::time_point due;
    std::string bytes;   // none: the side closed
    std::size_t taken = 0;   // bytes already handed on, when they go one at a time
};

// The bytes going one way: those not yet due, then those due that the socket has not taken yet.
struct Flow {
    std::deque<Chunk> scheduled;
    std::string out;
    std::size_t waiting = 0;   // bytes in scheduled and out
    bool sourceClosed = false;
    bool closed = false;   // the close was passed on
    Clock::time_point nextByte{};   // when the next byte may go, one at a time

    // Writes out as far as the socket takes it; false when the destination is gone.
    bool flush(int fd)
    {
        while (!out.empty()) {
            const ssize_t sent = send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EINTR)
                    continue;
                return errno == EAGAIN || errno == EWOULDBLOCK;
            }
            out.erase(0, std::size_t(sent));
            waiting -= std::size_t(sent);
        }
        return true;
    }

    // Hands every due byte to fd (with `pace`, one byte per pace); false when fd is gone.
    bool deliver(int fd, std::chrono::milliseconds pace, Clock::time_point now)
    {
        for (;;) {
            if (!flush(fd))
                return false;
            if (!out.empty() || scheduled.empty() || scheduled.front().due > now)
                return true;
            Chunk &front = scheduled.front();
            if (front.bytes.empty()) {
                shutdown(fd, SHUT_WR);
                closed = true;
                scheduled.clear();
                return true;
            }
            if (pace.count() <= 0) {
                out = std::move(front.bytes);
                scheduled.pop_front();
                continue;
            }
            const Clock::time_point allowed = std::max(front.due, nextByte);
            if (allowed > now)
                return true;
            // Paced from when the byte was allowed, so a late loop does not stretch the whole.
            nextByte = allowed + pace;
            out.assign(1, front.bytes[front.taken++]);
            if (front.taken == front.bytes.size())
                scheduled.pop_front();
        }
    }

    // When deliver() has something to do next only because time passes.
    std::optional<Clock::time_point> nextDue() const
    {
        if (!out.empty() || scheduled.empty())
            return std::nullopt;
        return std::max(scheduled.front().due, nextByte);
    }

    bool mayRead() const { return !sourceClosed && waiting < kMaxWaiting; }
};

void earliest(std::optional<Clock::time_point> &wake, std::optional<Clock::time_point> due)
{
    if (due && (!wake || *due < *wake))
        wake = due;
}

}   // namespace

struct LoopbackProxy::Link {
    int client = -1;
    int server = -1;   // -1 until the target is reached
    bool connecting = false;
    bool failed = false;
    Clock::time_point connectAt;
    std::size_t record = 0;   // index in records_
    bool serverSpokeLast = false;
    Flow up;   // client to server
    Flow down;   // server to client

    bool done() const { return failed || (up.closed && down.closed); }

    void close()
    {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
        client = server = -1;
    }
};

LoopbackProxy::LoopbackProxy(int targetPort) : LoopbackProxy(targetPort, Options{})
{}

LoopbackProxy::LoopbackProxy(int targetPort, const Options &options) :
    targetPort_(targetPort), options_(options)
{
    listener_ = loopback::listenOnFreePort(&port_);
    try {
        wakeup_ = loopback::makeWakeup();
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        close(listener_);
        if (wakeup_ >= 0)
            close(wakeup_);
        throw;
    }
}

LoopbackProxy::~LoopbackProxy()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    loopback::wake(wakeup_);
    thread_.join();
    close(listener_);
    close(wakeup_);
}

std::vector<ConnectionRecord> LoopbackProxy::connections() const
{
    std::lock_guard lock(mutex_);
    return records_;
}

std::string LoopbackProxy::allBytes() const
{
    std::lock_guard lock(mutex_);
    std::string all;
    for (const ConnectionRecord &record : records_)
        all += record.toServer + record.toClient;
    return all;
}

void LoopbackProxy::closeAll()
{
    std::unique_lock lock(mutex_);
    const unsigned request = ++closeRequests_;
    loopback::wake(wakeup_);
    closed_.wait(lock, [&] { return closesDone_ >= request || stopping_; });
}

void LoopbackProxy::closeLinks()
{
    for (const std::unique_ptr<Link> &link : links_)
        link->close();
    links_.clear();
}

void LoopbackProxy::run()
{
    std::vector<pollfd> fds;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                break;
            if (closesDone_ != closeRequests_) {
                closeLinks();
                closesDone_ = closeRequests_;
                closed_.notify_all();
            }
        }

        std::optional<Clock::time_point> wake;
        for (auto it = links_.begin(); it != links_.end();) {
            Link &link = **it;
            advance(link);
            if (link.done()) {
                link.close();
                it = links_.erase(it);
                continue;
            }
            if (link.server < 0)
                earliest(wake, link.connectAt);
            else if (!link.connecting)
                earliest(wake, link.up.nextDue());
            earliest(wake, link.down.nextDue());
            ++it;
        }

        fds.assign({{wakeup_, POLLIN, 0}, {listener_, POLLIN, 0}});
        for (const std::unique_ptr<Link> &link : links_) {
            pollfd client{link->client, 0, 0};
            if (link->up.mayRead())
                client.events |= POLLIN;
            if (!link->down.out.empty())
                client.events |= POLLOUT;
            pollfd server{link->server, 0, 0};
            if (link->connecting)
                server.events = POLLOUT;
            else if (link->server >= 0) {
                if (link->down.mayRead())
                    server.events |= POLLIN;
                if (!link->up.out.empty())
                    server.events |= POLLOUT;
            }
            // Sockets we want nothing from are left out: a closed one would report a hangup
            // on every round.
            for (pollfd *fd : {&client, &server}) {
                if (fd->events == 0)
                    fd->fd = -1;
                fds.push_back(*fd);
            }
        }

        timespec timeout{};
        timespec *until = nullptr;
        if (wake) {
            const auto left = std::max(Clock::duration::zero(), *wake - Clock::now());
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
            timeout.tv_sec = seconds.count();
            timeout.tv_nsec = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count();
            until = &timeout;
        }
        if (ppoll(fds.data(), fds.size(), until, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }

        if (fds[0].revents)
            loopback::drain(wakeup_);
        for (std::size_t i = 0; i < links_.size(); ++i) {
            Link &link = *links_[i];
            const short client = fds[2 + 2 * i].revents;
            const short server = fds[3 + 2 * i].revents;
            if (link.connecting && server) {
                link.connecting = false;
                if (loopback::connectError(link.server) != 0)
                    link.failed = true;
                continue;
            }
            if (client & (POLLIN | POLLHUP | POLLERR) && link.up.mayRead())
                receive(link, false);
            if (server & (POLLIN | POLLHUP | POLLERR) && link.down.mayRead())
                receive(link, true);
            // Writing is left to advance(), at the top of the next round; an error shows there.
        }
        if (fds[1].revents)
            accept();
    }
    closeLinks();
    std::lock_guard lock(mutex_);
    closed_.notify_all();
}

void LoopbackProxy::accept()
{
    for (int fd; (fd = loopback::acceptWaiting(listener_)) >= 0;) {
        auto link = std::make_unique<Link>();
        link->client = fd;
        link->connectAt = Clock::now() + options_.delay;
        std::lock_guard lock(mutex_);
        link->record = records_.size();
        records_.emplace_back();
        links_.push_back(std::move(link));
    }
}

void LoopbackProxy::advance(Link &link)
{
    const Clock::time_point now = Clock::now();
    if (link.server < 0 && now >= link.connectAt) {
        link.server = loopback::startConnect(targetPort_, &link.connecting);
        if (link.server < 0)
            link.failed = true;
    }
    if (link.server < 0 || link.connecting || link.failed)
        return;
    if (!link.up.closed && !link.up.deliver(link.server, {}, now))
        link.failed = true;
    if (!link.down.closed && !link.down.deliver(link.client, options_.trickle, now))
        link.failed = true;
}

void LoopbackProxy::receive(Link &link, bool fromServer)
{
    Flow &flow = fromServer ? link.down : link.up;
    char buffer[kReadSize];
    const ssize_t size = recv(fromServer ? link.server : link.client, buffer, sizeof buffer, 0);
    if (size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    const Clock::time_point due = Clock::now() + options_.delay;
    if (size <= 0) {
        // A reset ends the stream as a close does.
        flow.sourceClosed = true;
        flow.scheduled.push_back({due, {}});
        return;
    }
    note(link, fromServer, buffer, std::size_t(size));
    flow.waiting += std::size_t(size);
    flow.scheduled.push_back({due, std::string(buffer, std::size_t(size))});
}

void LoopbackProxy::note(Link &link, bool fromServer, const char *data, std::size_t size)
{
    std::lock_guard lock(mutex_);
    ConnectionRecord &record = records_[link.record];
    if (fromServer && !link.serverSpokeLast)
        ++record.turns;
    link.serverSpokeLast = fromServer;
    if (options_.record)
        (fromServer ? record.toClient : record.toServer).append(data, size);
}

}   // namespace mvtest

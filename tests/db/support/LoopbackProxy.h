#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mvtest {

// What one connection through a LoopbackProxy carried.
struct ConnectionRecord {
    // Every byte read from each side, in order; only when the proxy records.
    std::string toServer;
    std::string toClient;
    // How many times the server started talking: one for its first bytes on the connection, and
    // one more each time bytes come from the server after bytes from the client. Counted as the
    // proxy reads them, before any delay, whether or not the proxy records. Bytes the server sends
    // in a row count once however the network splits them, so a MariaDB login (greeting, then
    // the answer to the login) and one plain statement after it make 3; a prepared statement
    // (DbQuery's kind) adds 2, one for preparing and one for running it.
    int turns = 0;
};

// A TCP proxy for tests: listens on 127.0.0.1 on a port of its own and passes every connection
// on to a target port on 127.0.0.1, to slow the traffic down, to watch it, or to cut it.
//
// It runs its own thread from the constructor on; the destructor stops it and closes every
// connection. Either side's closing (or half-closing) is passed on to the other side once the
// bytes before it have been delivered; a connection that cannot reach the target is closed. The
// calls below may come from any thread. Setup failures throw std::runtime_error.
class LoopbackProxy {
public:
    struct Options {
        // When above zero, a connection reaches the target this long after the client opened it
        // (the client is accepted at once and what it sends meanwhile is held), and every read
        // from either side is delivered to the other this long after it was read, in order.
        std::chrono::milliseconds delay{0};
        // Keep every byte in ConnectionRecord.
        bool record = false;
        // When above zero, the bytes from the target go to the client one at a time, with this
        // pause between them: a slow link, or a server that trickles its greeting.
        std::chrono::milliseconds trickle{0};
    };

    explicit LoopbackProxy(int targetPort);
    LoopbackProxy(int targetPort, const Options &options);
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy &) = delete;
    LoopbackProxy &operator=(const LoopbackProxy &) = delete;

    int port() const { return port_; }
    // Every connection accepted so far, in the order of accepting, closed ones included.
    std::vector<ConnectionRecord> connections() const;
    // toServer then toClient of every connection, one connection after the other: whatever
    // crossed the proxy, for checks that something never did.
    std::string allBytes() const;
    // Closes both sides of every open connection at once, dropping bytes not yet delivered, and
    // returns when they are closed. Connections made afterwards pass as before.
    void closeAll();

private:
    struct Link;

    void run();
    void accept();
    void advance(Link &link);
    void receive(Link &link, bool fromServer);
    void note(Link &link, bool fromServer, const char *data, std::size_t size);
    void closeLinks();

    const int targetPort_;
    const Options options_;
    int port_ = 0;
    int listener_ = -1;
    int wakeup_ = -1;
    std::vector<std::unique_ptr<Link>> links_;   // the proxy's thread only

    mutable std::mutex mutex_;
    std::condition_variable closed_;
    std::vector<ConnectionRecord> records_;
    unsigned closeRequests_ = 0;
    unsigned closesDone_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}   // namespace mvtest

#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

struct st_mysql;

namespace mvtest {

// A throw-away MariaDB server for tests: its own folder under the build tree, loopback only,
// a free port, run as a child process and removed with its folder when destroyed.
//
// Folders left by test processes that died are removed when the next server starts.
// The system tables are made once per build tree (a template folder, reused while complete)
// and copied for each server, so a server is ready in a fraction of a second. Root has no
// password and reaches the server only over its socket, which is what exec() uses.
// Failures to start or to run seed statements throw std::runtime_error.
class MariaDbServer {
public:
    // serverArgs go to mariadbd after the fixture's own (TLS certificates, for one). port 0 takes
    // a free one; any other is taken as it is, and a server that cannot bind it throws.
    explicit MariaDbServer(std::vector<std::string> serverArgs = {}, int port = 0);
    ~MariaDbServer();
    MariaDbServer(const MariaDbServer &) = delete;
    MariaDbServer &operator=(const MariaDbServer &) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }
    const std::filesystem::path &folder() const { return folder_; }
    const std::string &socketPath() const { return socket_; }

    // Statements as root over the socket, in UTF-8; several may be given at once, separated by
    // semicolons. Session variables last from one call to the next.
    void exec(const std::string &sql);
    void execFile(const std::filesystem::path &file);
    // First column of the first row as text ("" for none or NULL), for checks in tests.
    std::string queryValue(const std::string &sql);

    // SIGTERM, then SIGKILL if it has not ended within a few seconds.
    void stop();
    // SIGKILL at once, for fault tests.
    void kill();
    // SIGSTOP / SIGCONT: a server that holds its connections and never answers.
    void pause();
    void resume();

    // A loopback port that nothing listens on at the moment of the call.
    static int freePort();

private:
    void start();
    void closeRoot();
    st_mysql *root();

    std::filesystem::path folder_;
    std::string socket_;
    std::vector<std::string> serverArgs_;
    int fixedPort_ = 0;
    int port_ = 0;
    pid_t pid_ = -1;
    int ownerLock_ = -1;
    st_mysql *root_ = nullptr;
};

}   // namespace mvtest

#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A process the benchmark starts, optionally with pipes to its standard input and output. The
// pipes stay out of any event loop, so a child's output never wakes the measured process.
class ChildProcess {
public:
    struct Options {
        bool pipeInput = false;
        bool pipeOutput = false;
        bool quiet = true;   // standard output (unless piped) and error to /dev/null
    };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Empty on success, otherwise why not.
    std::string start(const std::vector<std::string> &argv, const Options &options);
    pid_t pid() const { return pid_; }
    bool running();

    bool writeLine(const std::string &line);
    // One line of the child's output without its newline; nothing after timeoutMs or at its end.
    std::optional<std::string> readLine(int timeoutMs);

    // SIGKILL and reap: the program under test has no other way out without a user.
    void kill();

private:
    void closePipes();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
};

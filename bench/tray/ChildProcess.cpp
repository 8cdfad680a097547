/*
 * Runs one child at a time through posix_spawn and exchanges lines of text with it over pipes.
 * start() ends the previous child first, then keeps the parent's pipe ends in input_ and output_.
 * readLine() leaves whatever follows a newline in buffered_ for its next call. Both start() and
 * the destructor go through kill(), which closes the pipes and reaps the child.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

ChildProcess::~ChildProcess()
{
    kill();
}

std::string ChildProcess::start(const std::vector<std::string> &argv, const Options &options)
{
    kill();
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    // Close-on-exec keeps the parent's ends out of the child, which would otherwise hold its own
    // input open and never see its end. The dup2 copies made below do not carry the flag.
    if ((options.pipeInput && pipe2(in, O_CLOEXEC) != 0) ||
        (options.pipeOutput && pipe2(out, O_CLOEXEC) != 0))
        return std::string("pipe: ") + std::strerror(errno);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.pipeInput)
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    if (options.pipeOutput)
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    else if (options.quiet)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (options.quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (options.pipeInput) {
        close(in[0]);
        input_ = in[1];
    }
    // With the parent's copy of the write end closed, reading output_ can reach end of file once
    // the child side is gone.
    if (options.pipeOutput) {
        close(out[1]);
        output_ = out[0];
    }
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        pid_ = -1;
        closePipes();
        return argv[0] + ": " + std::strerror(rc);
    }
    return {};
}

bool ChildProcess::running()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // The child is reaped by now and its number may be reused; forgetting it stops kill() from
        // hitting another process.
        pid_ = -1;
        return false;
    }
    return true;
}

bool ChildProcess::writeLine(const std::string &line)
{
    const std::string data = line + '\n';
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(input_, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> ChildProcess::readLine(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return line;
        }
        // Recomputed on each pass, so output arriving in pieces cannot stretch the wait past the
        // one deadline. An unfinished line stays in buffered_ for a later call.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (output_ < 0 || left < 0)
            return std::nullopt;
        pollfd p{output_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char chunk[256];
        const ssize_t n = read(output_, chunk, sizeof chunk);
        if (n <= 0)
            return std::nullopt;
        buffered_.append(chunk, static_cast<size_t>(n));
    }
}

void ChildProcess::kill()
{
    closePipes();
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

void ChildProcess::closePipes()
{
    if (input_ >= 0)
        close(input_);
    if (output_ >= 0)
        close(output_);
    input_ = output_ = -1;
    buffered_.clear();
}

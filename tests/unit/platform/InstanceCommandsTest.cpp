// Commands from a later start to the running instance over the channel socket: real sockets in a
// throw-away folder, the server in this thread's event loop, the later start on another thread.
#include "platform/InstanceCommands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks that a command sent by a later start reaches the running instance once, and that other
// input, an absent instance or another user's process achieves nothing. The server can answer only
// while this thread's event loop runs, so a client that expects an answer runs through std::async
// while whileServing pumps events until its future is ready. The server's callback appends to
// received, which the tests read once whileServing has returned. exchange talks to the socket
// directly, for lines that sendInstanceCommand has no command for.
class InstanceCommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps references to argc and argv for its whole life, hence the
        // statics.
        static int argc = 1;
        static char name[] = "test_instance_commands";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    // Runs the event loop until the future is ready; its value.
    template <typename T>
    T whileServing(std::future<T> &future)
    {
        QElapsedTimer timer;
        timer.start();
        // Each round waits up to 5 ms for the client, then handles its events. The 10 s bound ends
        // only the pumping: get() still blocks until the client returns.
        while (future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
               timer.elapsed() < 10000)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();   // the command, posted after the answer
        return future.get();
    }

    std::string path() const { return (dir.path() + QStringLiteral("/mirvaklon-test.sock")).toStdString(); }

    // Members are destroyed in reverse order: the server goes first, while the vector its callback
    // writes to and the folder of its socket still exist.
    QTemporaryDir dir;
    std::vector<InstanceCommand> received;
    InstanceCommandServer server{[this](InstanceCommand c) { received.push_back(c); }};
};

// One raw exchange: the line sent, the answer read (empty when none).
std::string exchange(const std::string &path, const std::string &line)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    std::string answer;
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        (void)!write(fd, line.data(), line.size());
        char buffer[64];
        ssize_t n;
        // Ends when the other side closes or read fails, so the server has to close the connection
        // after its answer.
        while ((n = read(fd, buffer, sizeof buffer)) > 0)
            answer.append(buffer, std::size_t(n));
    }
    close(fd);
    return answer;
}

}   // namespace

TEST(InstanceCommandArguments, OnlyTheThreeArgumentsNameCommands)
{
    EXPECT_EQ(commandOfArgument("--activate"), InstanceCommand::Activate);
    EXPECT_EQ(commandOfArgument("--settings"), InstanceCommand::Settings);
    EXPECT_EQ(commandOfArgument("--quit"), InstanceCommand::Quit);
    for (const char *other :
         {"", "activate", "-activate", "--Activate", "--quit=1", "--settings ", "--version"})
        EXPECT_EQ(commandOfArgument(other), std::nullopt) << other;
    for (InstanceCommand c : {InstanceCommand::Activate, InstanceCommand::Settings, InstanceCommand::Quit})
        EXPECT_EQ(commandOfArgument(argumentOf(c)), c);
}

TEST_F(InstanceCommandsTest, EachCommandReachesTheInstanceOnceAndIsAnswered)
{
    // What an instance that was killed left behind is replaced.
    ASSERT_EQ(exchange(path(), ""), "");
    {
        // Closing a bound socket leaves its file in the folder, and a plain bind to that path
        // would then fail with EADDRINUSE.
        const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path().c_str());
        ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        close(stale);
    }
    ASSERT_TRUE(server.listen(path()));
    struct stat st {};
    ASSERT_EQ(stat(path().c_str(), &st), 0);
    // 077 masks the group and other bits: 0600 gives 0, 0755 would give 055.
    EXPECT_EQ(st.st_mode & 077, 0u) << "others may connect";

    for (InstanceCommand c : {InstanceCommand::Settings, InstanceCommand::Activate, InstanceCommand::Quit}) {
        // Emptied each round, so the comparison with a one-element vector also catches a command
        // delivered twice.
        received.clear();
        auto sent = std::async(std::launch::async, [&] { return sendInstanceCommand(path(), c, 3000); });
        EXPECT_TRUE(whileServing(sent));
        EXPECT_EQ(received, std::vector<InstanceCommand>{c});
    }
}

TEST_F(InstanceCommandsTest, AnythingElseIsRefusedAndDoesNothing)
{
    ASSERT_TRUE(server.listen(path()));
    // The last two have no line end, and the client keeps its side open while it reads: the
    // exchange ends only when the server closes by itself.
    for (const char *line : {"restart\n", "quit now\n", "QUIT\n", "quit", ""}) {
        SCOPED_TRACE(line);
        auto answer = std::async(std::launch::async, [&] { return exchange(path(), line); });
        const std::string got = whileServing(answer);
        EXPECT_NE(got, "ok\n");
    }
    EXPECT_TRUE(received.empty());
}

TEST_F(InstanceCommandsTest, WithoutAnInstanceTheLaterStartGivesUpInTime)
{
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(sendInstanceCommand(path(), InstanceCommand::Quit, 300));
    // A refused connect must not end the call early: it lasts for about the 300 ms it was given.
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST_F(InstanceCommandsTest, APeerOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's process needs root to make";
    ASSERT_TRUE(server.listen(path()));
    // Opened up as a careless folder would be: the socket's owner check is what remains.
    chmod(dir.path().toLocal8Bit().constData(), 0755);
    chmod(path().c_str(), 0777);
    auto answer = std::async(std::launch::async, [&] {
        const pid_t child = fork();
        if (child == 0) {
            // The group changes first, as setgid would fail once root is given up. Exit code 3
            // keeps a failed change apart from a refusal (0) and an accepted command (1).
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            _exit(exchange(path(), "quit\n") == "ok\n" ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    });
    EXPECT_EQ(whileServing(answer), 0) << "the other user's command was taken";
    EXPECT_TRUE(received.empty());
}

/*
 * Starts writer processes on one settings file, kills them at random moments and checks what the
 * file holds. A Writer object owns the child and the pipe with its reports; waitFor() empties
 * those pipes, and killNow() ends the child and collects the rest. With one writer the test
 * replays its steps in memory and compares bytes; with two the order is unknown, so it checks each
 * line by itself.
 */
#include "KillScript.h"

#include "settings/IniDocument.h"
#include "settings/IniFile.h"
#include "settings/IniText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// One running writer, its standard output collected through a pipe.
class Writer {
public:
    // The pipe is closed on exec, but the copy made as standard output is not, so the child keeps
    // just that end and no other writer inherits it. On failure pid_ or out_ stays -1 and
    // started() is false.
    Writer(const QString &path, int id)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const QByteArray file = QFile::encodeName(path);
        const std::string number = std::to_string(id);
        char *argv[] = {const_cast<char *>(KILL_WRITER), const_cast<char *>(file.constData()),
                        const_cast<char *>(number.c_str()), nullptr};
        if (::posix_spawn(&pid_, KILL_WRITER, &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
        ::fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~Writer()
    {
        if (pid_ > 0)
            killNow();
        if (out_ >= 0)
            ::close(out_);
    }

    bool started() const { return pid_ > 0 && out_ >= 0; }
    int fd() const { return out_; }

    void drain()
    {
        // The pipe is non-blocking, so the loop ends both when it is empty for now and at its end.
        // Half a line stays in output_ until the rest arrives.
        char buf[4096];
        for (ssize_t n; (n = ::read(out_, buf, sizeof buf)) > 0;)
            output_.append(buf, n);
    }

    // SIGKILL; true when the writer was still running, i.e. none of its writes had failed.
    bool killNow()
    {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        // Read after the wait, when nothing more can come. A report left in the pipe would make
        // lastCompleteStep() too low and the test expect an older file.
        drain();
        // A writer that had failed has already exited with a code of its own, so its status shows
        // no signal.
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // The last step the writer reported as complete, -1 for none.
    qint64 lastCompleteStep() const
    {
        const qsizetype end = output_.lastIndexOf('\n');
        if (end < 0)
            return -1;
        const qsizetype start = output_.lastIndexOf('\n', end - 1) + 1;
        return output_.mid(start, end - start).toLongLong();
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    QByteArray output_;
};

// Collects the writers' output until the deadline, or until each has reported a first step.
void waitFor(std::vector<Writer *> writers, Clock::time_point deadline, bool untilFirstStep)
{
    while (Clock::now() < deadline) {
        if (untilFirstStep &&
            std::all_of(writers.begin(), writers.end(), [](Writer *w) { return w->lastCompleteStep() >= 0; }))
            return;
        std::vector<pollfd> fds;
        for (Writer *w : writers)
            fds.push_back({w->fd(), POLLIN, 0});
        // poll() takes a negative timeout as no limit, so a deadline that has just passed counts
        // as 0.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        ::poll(fds.data(), fds.size(), int(std::max<qint64>(left, 0)));
        // Reading also keeps the pipe from filling up, which would block the writer.
        for (Writer *w : writers)
            w->drain();
    }
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// windows-1250 bytes ("Šťastný"), so the file is no UTF-8 and must stay windows-1250.
const QByteArray kInitial = "[LogOn]\r\nUser=\x8A\x9D"
                            "astn\xFD\r\n[TForm4]\r\nEdit1_Text=12345678\r\n";

std::mt19937 seededRandom()
{
    const unsigned seed = std::random_device{}();
    std::printf("random seed %u\n", seed);
    return std::mt19937(seed);
}

}   // namespace

TEST(SettingsKill, AKilledWriterLeavesAWholeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mirvaklon.INI"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kInitial);
    }
    std::mt19937 random = seededRandom();
    std::uniform_int_distribution<int> delayMs(0, 30);
    qint64 totalSteps = 0;
    int roundsWithLeftovers = 0;

    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Each round starts from what the last kill left, so the replay needs this state and not
        // kInitial.
        const QByteArray before = readAll(path);
        Writer w(path, 1);
        ASSERT_TRUE(w.started());
        // The first wait gives the writer up to 10 seconds to report a step; the second adds 0 to
        // 30 ms, so kills fall at different points of a write.
        waitFor({&w}, Clock::now() + std::chrono::seconds(10), true);
        waitFor({&w}, Clock::now() + std::chrono::milliseconds(delayMs(random)), false);
        ASSERT_TRUE(w.killNow()) << "the writer ended by itself: a write failed";
        const qint64 last = w.lastCompleteStep();
        ASSERT_GE(last, 0) << "the writer never completed a step";
        totalSteps += last + 1;

        // The file is the state after the last reported step, or after the one that followed
        // it and was complete but not yet reported.
        const QByteArray after = readAll(path);
        const IniText::Decoded decoded = IniText::decode(before);
        ASSERT_EQ(decoded.encoding, IniText::Encoding::Cp1250);
        IniDocument doc = IniDocument::parse(decoded.text);
        for (qint64 step = 0; step <= last; ++step)
            KillScript::apply(doc, 1, step);
        const QByteArray reported = IniText::encode(decoded.encoding, doc.toText());
        // doc already holds steps 0 to last, so one more gives the other allowed state. With last
        // 8 that is step 9, which erases section W1B.
        KillScript::apply(doc, 1, last + 1);
        const QByteArray next = IniText::encode(decoded.encoding, doc.toText());
        ASSERT_TRUE(after == reported || after == next)
            << "after step " << last << " the file holds " << after.size() << " bytes, expected "
            << reported.size() << " or " << next.size();

        const QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // The settings file is one entry; more means that other files lie beside it.
        if (entries.size() > 1)
            ++roundsWithLeftovers;
    }
    std::printf("%lld complete writes in 50 rounds; temporary files left by %d kills\n",
                static_cast<long long>(totalSteps), roundsWithLeftovers);

    // Whatever a kill left behind, the next write works and finds the file as the writer left it.
    IniFile ini(path);
    ini.write(QStringLiteral("TForm1"), QStringLiteral("Hotkey"), QStringLiteral("49231"));
    EXPECT_EQ(ini.read(QStringLiteral("TForm1"), QStringLiteral("Hotkey")), QStringLiteral("49231"));
    // The name from the initial windows-1250 bytes must come back after all the rounds, though no
    // writer touched its section.
    EXPECT_EQ(ini.read(QStringLiteral("LogOn"), QStringLiteral("User")), QStringLiteral("Šťastný"));
}

TEST(SettingsKill, TwoWritersInOneFolderNeverTearTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mirvaklon.INI"));
    std::mt19937 random = seededRandom();
    std::uniform_int_distribution<int> delayMs(20, 150);

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Writer one(path, 1), two(path, 2);
        ASSERT_TRUE(one.started() && two.started());
        waitFor({&one, &two}, Clock::now() + std::chrono::seconds(10), true);
        waitFor({&one, &two}, Clock::now() + std::chrono::milliseconds(delayMs(random)), false);
        ASSERT_TRUE(one.killNow()) << "writer 1 ended by itself: a write failed";
        ASSERT_TRUE(two.killNow()) << "writer 2 ended by itself: a write failed";

        // Updates may be lost between the two, but every line is whole and every value complete.
        const IniText::Decoded decoded = IniText::decode(readAll(path));
        // This test lays down no file of its own, so the writers create it, and UTF-8 is expected.
        ASSERT_EQ(decoded.encoding, IniText::Encoding::Utf8);
        const QStringList lines = decoded.text.split(QLatin1Char('\n'));
        ASSERT_TRUE(lines.last().isEmpty()) << "the file ends with a line end";
        QString current;
        int values = 0;
        // Splitting a text that ends with a line end leaves an empty last piece, which the loop
        // leaves out.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QString &line = lines[i];
            if (line.startsWith(QLatin1Char('['))) {
                // "[W1A]" gives W1A: writer 1, and A for even steps, which is what the payload
                // below is checked against.
                current = line.mid(1, line.size() - 2);
                ASSERT_TRUE(line.endsWith(QLatin1Char(']')) && current.size() == 3 &&
                            current.startsWith(QLatin1Char('W')))
                    << line.left(80).toStdString();
                continue;
            }
            ASSERT_TRUE(line.startsWith(QStringLiteral("Data="))) << line.left(80).toStdString();
            const int writer = current[1].digitValue();
            ASSERT_TRUE(KillScript::isWholePayload(line.mid(5), writer, current[2] == QLatin1Char('B')))
                << current.toStdString() << ": " << line.left(80).toStdString();
            ++values;
        }
        EXPECT_GT(values, 0);
    }
}

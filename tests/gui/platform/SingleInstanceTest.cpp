// The single-instance lock between real processes: copies of a helper executable enter it.
#include "PlatformHarness.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test works on copies of the helper in a fresh temporary folder, so the paths it enters
// under belong to no other test. Entries are taken by helper processes from start(), whose first
// line is "1" for entered and "0" for turned away, or by SingleInstance objects in the test
// itself.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A copy of the helper at folder/name under the test's folder.
    QString install(const QString &folder, const QString &name = QStringLiteral("mirvaklon"))
    {
        const QString path = dir.filePath(folder + QLatin1Char('/') + name);
        // QFile::copy does not overwrite, so a second request for the same folder and name hands
        // back the copy already there.
        if (!QFile::exists(path)) {
            EXPECT_TRUE(QDir().mkpath(dir.filePath(folder)));
            EXPECT_TRUE(QFile::copy(QStringLiteral(MV_PLATFORM_HELPER), path));
        }
        return path;
    }
    static std::unique_ptr<Companion>
    start(const QString &path, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        // The helper keeps its entry until its input closes or its Companion is destroyed. A test
        // that needs the entry held must therefore store the result; in start(path)->firstLine()
        // the helper is killed at the end of the statement.
        return std::make_unique<Companion>(path, QStringList{QStringLiteral("instance")}, env);
    }

    QTemporaryDir dir;
};

TEST_F(SingleInstanceTest, OneInstancePerExecutableFileWhateverTheLetterCase)
{
    // "Program/mirvaklon" and "PROGRAM/MirVaklon" are two files where the file system tells case
    // apart, yet they are expected to share one entry. The copy under "Other" differs by more than
    // case and gets its own.
    const QString first = install(QStringLiteral("Program"));
    auto running = start(first);
    ASSERT_EQ(running->firstLine(), QStringLiteral("1"));

    const struct {
        const char *second;
        QString path;
        const char *entered;
    } cases[] = {
        {"the same file", first, "0"},
        {"the same path in other letter case",
         install(QStringLiteral("PROGRAM"), QStringLiteral("MirVaklon")), "0"},
        {"a copy in another folder", install(QStringLiteral("Other")), "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.second);
        // The copy started here is gone before the next case, so each case competes only with the
        // instance in running.
        EXPECT_EQ(start(c.path)->firstLine(), QLatin1String(c.entered));
    }
}

TEST_F(SingleInstanceTest, KilledInstanceLeavesNothingBehind)
{
    const QString path = install(QStringLiteral("Program"));
    auto first = start(path);
    ASSERT_EQ(first->firstLine(), QStringLiteral("1"));
    first->kill();   // SIGKILL: no clean-up of any kind
    // kill() only sends the signal. Without this wait the next helper could start while the old
    // process still holds its entry, and print "0".
    ASSERT_TRUE(first->finished());
    EXPECT_EQ(start(path)->firstLine(), QStringLiteral("1"));
}

// A program the instance starts (the PDF viewer) must not keep the entry after the instance ends.
TEST_F(SingleInstanceTest, ProgramsItStartedDoNotHoldTheEntry)
{
    const QString path = install(QStringLiteral("Program"));
    Companion parent(path, {QStringLiteral("instance-spawn")});
    const QStringList line = parent.firstLine().split(QLatin1Char(' '));
    ASSERT_EQ(line.size(), 2);
    ASSERT_EQ(line[0], QStringLiteral("1"));
    const pid_t child = line[1].toInt();
    // toInt() gives 0 for text that is no number, and kill() with pid 0 would signal the test's
    // whole process group, so the value is checked before Reap takes it.
    ASSERT_GT(child, 0);
    // A failing ASSERT returns from the test early; the destructor ends the sleeping child on that
    // path too.
    struct Reap {
        pid_t pid;
        ~Reap() { ::kill(pid, SIGKILL); }
    } reap{child};
    ASSERT_TRUE(parent.finished());

    // The parent is gone but its "sleep 60" still runs, so a "1" here means the child did not
    // inherit the entry.
    EXPECT_EQ(start(path)->firstLine(), QStringLiteral("1"));
}

// Another user must not keep the program from starting by making the lock file or its folder.
TEST_F(SingleInstanceTest, ALockOfAnotherUserIsNeverObeyed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of another user need root to make";
    constexpr uid_t kOther = 65534;   // nobody
    const QString path = install(QStringLiteral("Program"));
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With a runtime folder used by this test alone, the listing below can expect exactly one lock
    // file.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    // The entry lives in the runtime folder; made there once, then handed to the other user,
    // who holds it.
    ASSERT_EQ(start(path, env)->firstLine(), QStringLiteral("1"));
    // The helper has been killed by now, but its lock file stays, which gives the test a file to
    // hand over.
    const QStringList locks = QDir(runtime.path()).entryList({QStringLiteral("mirvaklon-*.lock")});
    ASSERT_EQ(locks.size(), 1);
    const QByteArray lock = QFile::encodeName(runtime.filePath(locks.first()));
    ASSERT_EQ(::chown(lock.constData(), kOther, kOther), 0);
    ASSERT_EQ(::chmod(lock.constData(), 0666), 0);
    const int held = ::open(lock.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // LOCK_NB makes this fail at once instead of hanging should the first helper still hold the
    // lock.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(start(path, env)->firstLine(), QStringLiteral("1")) << "a foreign lock file was obeyed";
    ::close(held);

    // Without a runtime folder: a folder of the user's own under /tmp, 0700; one that another user
    // made first is not used.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const QByteArray own = "/tmp/mirvaklon-" + QByteArray::number(::getuid());
    // A folder left by an earlier run could have another mode or owner; the checks below are about
    // one that the helper creates itself.
    QDir(QString::fromLatin1(own)).removeRecursively();
    auto first = start(path, env);
    ASSERT_EQ(first->firstLine(), QStringLiteral("1"));
    struct stat st {};
    // lstat does not follow a symbolic link, so a link at this path would fail the directory
    // check. The mask 07777 also compares the setuid, setgid and sticky bits.
    ASSERT_EQ(::lstat(own.constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(start(path, env)->firstLine(), QStringLiteral("0")) << "the private folder keeps one instance";
    // Ends the holder first, so that the two instances below meet only the folder's new owner and
    // not a live entry.
    first.reset();
    ASSERT_EQ(::chown(own.constData(), kOther, kOther), 0);
    // Kept running while the next one starts: both must print "1", since a folder of another user
    // keeps no entry for either.
    auto whileForeign = start(path, env);
    EXPECT_EQ(whileForeign->firstLine(), QStringLiteral("1"));
    EXPECT_EQ(start(path, env)->firstLine(), QStringLiteral("1")) << "a foreign folder was used";
    QDir(QString::fromLatin1(own)).removeRecursively();
}

TEST_F(SingleInstanceTest, EntryLastsAsLongAsTheObject)
{
    const QString path = install(QStringLiteral("Program"));
    {
        SingleInstance first;
        ASSERT_TRUE(first.acquire(path.toStdString()));
        EXPECT_TRUE(first.acquire(path.toStdString())) << "entering again from the same object";
        // A second object in the same process is refused as well, so the entry belongs to the
        // object and not to the process. The helper started next checks the same from outside.
        SingleInstance second;
        EXPECT_FALSE(second.acquire(path.toStdString()));
        EXPECT_EQ(start(path)->firstLine(), QStringLiteral("0"));
    }
    // Both objects of the block are destroyed here, so the path is free again within the same
    // process.
    SingleInstance third;
    EXPECT_TRUE(third.acquire(path.toStdString()));
}

// Without a login session from the kernel the logon is the desktop session, else the X display.
TEST_F(SingleInstanceTest, AnotherLogonRunsItsOwnInstance)
{
    if (std::FILE *f = std::fopen("/proc/self/sessionid", "r")) {
        unsigned long long id = 0;
        const bool read = std::fscanf(f, "%llu", &id) == 1;
        std::fclose(f);
        // The test goes on only with the id 4294967295, or when the file is missing or cannot be
        // read as a number.
        if (read && id != 4294967295ULL)
            GTEST_SKIP() << "this process has a login session of its own, which every test process shares";
    }
    const QString path = install(QStringLiteral("Program"));
    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    // Without this a session id inherited from the test's environment would be in every case and
    // hide the effect of DISPLAY.
    base.remove(QStringLiteral("XDG_SESSION_ID"));
    base.insert(QStringLiteral("DISPLAY"), QStringLiteral(":41"));
    auto first = start(path, base);
    ASSERT_EQ(first->firstLine(), QStringLiteral("1"));

    const struct {
        const char *second;
        const char *name;
        const char *value;
        const char *entered;
    } cases[] = {
        {"the same display with its screen number", "DISPLAY", ":41.0", "0"},
        {"another display", "DISPLAY", ":42", "1"},
        {"a desktop session", "XDG_SESSION_ID", "7", "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.second);
        // Each case changes one variable of base. The last keeps DISPLAY at ":41" and adds a
        // session id, so its "1" shows that the session counts before the display.
        QProcessEnvironment env = base;
        env.insert(QLatin1String(c.name), QLatin1String(c.value));
        EXPECT_EQ(start(path, env)->firstLine(), QLatin1String(c.entered));
    }
}

}   // namespace

#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// The executable copied alone into a fresh folder, as an installation lays it out: whatever it
// wrote beside itself would show there.
class VersionOption : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        exe_ = dir_.filePath(QStringLiteral("mirvaklon"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(MV_EXECUTABLE), exe_));
    }

    // No display at all: a program that went on to open its windows would fail here instead.
    Outcome run(const QStringList &arguments) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(exe_, arguments);
        Outcome r;
        if (!p.waitForStarted() || !p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        if (p.exitStatus() == QProcess::NormalExit)
            r.exitCode = p.exitCode();
        r.output = p.readAllStandardOutput();
        r.errors = p.readAllStandardError();
        return r;
    }

    QStringList folderEntries() const
    {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir_;
    QString exe_;
};

const QByteArray kAnswer = QByteArray("mirvaklon ") + MV_VERSION + "\n";

TEST_F(VersionOption, PrintsTheVersionAndEndsWithoutADisplay)
{
    // Alone and among the arguments Qt itself would take.
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("--version")},
          QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--version")}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome r = run(arguments);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.output, kAnswer);
        EXPECT_EQ(r.errors, QByteArray());
    }
    // Nothing written beside the executable: no settings file, no documents.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("mirvaklon")});
}

TEST_F(VersionOption, AnswersWhileAnInstanceRuns)
{
    // The running instance's entry, as that instance makes it: a second start without the
    // option would end at once, silently.
    SingleInstance running;
    ASSERT_TRUE(running.acquire(exe_.toStdString()));
    const Outcome r = run({QStringLiteral("--version")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, kAnswer);
}

}   // namespace

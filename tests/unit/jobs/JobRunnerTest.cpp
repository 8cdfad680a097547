// The job runner with real threads and the real event loop; the work is plain code that waits the
// way database work does, under its WaitControl.
#include "core/AppError.h"
#include "db/WaitControl.h"
#include "jobs/JobRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Holds one runner and the list of what it showed. Results and errors both end up in that list,
// because the guard runs each finish and notes an AppError as "error " plus its message; a test
// then compares the list with what a user would have seen, in order.
class JobRunnerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so
        // both must be static and not locals of this function.
        static int argc = 1;
        static char name[] = "test_jobs_unit";
        static char *argv[] = {name, nullptr};
        // Only one application object may exist in a process; it is left alive for the tests that
        // follow.
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    void SetUp() override
    {
        runner.setGuard([this](const JobRunner::Finish &finish) {
            try {
                finish();
            } catch (const AppError &e) {
                shown << QStringLiteral("error ") + e.message();
            }
        });
    }

    // Work that waits until its control stops it or `length` has passed, then reports `name`.
    JobRunner::Work waiting(const QString &name, std::chrono::milliseconds length,
                            std::atomic<bool> *sawCancel = nullptr)
    {
        return [this, name, length, sawCancel]() -> JobRunner::Finish {
            // Asked for inside the work, not when the work is built, because the control belongs
            // to the piece that is running.
            WaitControl *control = WaitControl::current();
            const auto until = std::chrono::steady_clock::now() + length;
            while (std::chrono::steady_clock::now() < until && !control->stopped())
                std::this_thread::sleep_for(5ms);
            // Noted before the throw below, or an abandoned piece would leave no trace of its
            // cancel.
            if (sawCancel)
                *sawCancel = control->cancelled();
            if (control->stopped())
                throw AppError(QStringLiteral("broken off"));
            // The work itself does not touch the list; only the returned finish does, once the
            // guard calls it.
            return [this, name] { shown << name; };
        };
    }

    JobRunner::Finish timedOut()
    {
        // Throws instead of writing to the list, so the timeout takes the same way through the
        // guard as any error and is shown as "error too late".
        return [] { throw AppError(QStringLiteral("too late")); };
    }

    JobRunner runner;
    QStringList shown;
};

TEST_F(JobRunnerTest, BusyIsReportedOnlyForWorkThatRunsLongerThanTheThreshold)
{
    struct Case {
        std::chrono::milliseconds length;
        bool busy;
    };
    // One length well below the threshold and one well above it.
    for (const Case c : {Case{100ms, false}, Case{800ms, true}}) {
        SCOPED_TRACE(c.length.count());
        QElapsedTimer clock;
        QList<std::pair<bool, qint64>> changes;
        // The slot refers to locals of this round, so it has to be disconnected before the round
        // ends.
        const auto connection = QObject::connect(&runner, &JobRunner::busyChanged, [&](bool busy) {
            changes.append({busy, clock.elapsed()});
        });
        clock.start();
        runner.start(waiting(QStringLiteral("done"), c.length), 10s, timedOut());
        runner.waitUntilDone();
        QObject::disconnect(connection);
        // Taking the entry out leaves the list empty for the next case.
        EXPECT_EQ(shown.takeLast(), QStringLiteral("done"));
        if (!c.busy) {
            EXPECT_TRUE(changes.isEmpty());
            continue;
        }
        ASSERT_EQ(changes.size(), 2);
        EXPECT_TRUE(changes[0].first);
        // Some milliseconds of slack for timers that fire early; the upper bound of 700 lies below
        // the work's 800, so busy must be reported while the work still runs.
        EXPECT_GE(changes[0].second, 390);
        EXPECT_LT(changes[0].second, 700);
        EXPECT_FALSE(changes[1].first);
        // Busy may go off only when the 800 ms of work are over, again with 10 ms of slack.
        EXPECT_GE(changes[1].second, 790);
        EXPECT_FALSE(runner.busy());
    }
}

TEST_F(JobRunnerTest, TheNewestPieceWinsAndTheAbandonedOneIsCancelledAtOnce)
{
    // Written by the work's thread and read by the test's, hence atomic.
    std::atomic<bool> firstCancelled{false};
    runner.start(waiting(QStringLiteral("first"), 10s, &firstCancelled), 20s, timedOut());
    // Gives the first piece time to start, so that it is really abandoned in the middle of its
    // wait.
    std::this_thread::sleep_for(100ms);
    QElapsedTimer clock;
    clock.start();
    runner.start(waiting(QStringLiteral("second"), 200ms), 20s, timedOut());
    runner.waitUntilDone();
    EXPECT_EQ(shown, QStringList{QStringLiteral("second")});
    // The first one's thread has ended by now, with its cancel seen.
    runner.stop(1s);
    EXPECT_TRUE(firstCancelled.load());
    // The first piece would wait 10 s if left alone; ending both within a second, 200 ms of it for
    // the second piece, proves that the cancel broke the wait.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(runner.running());
}

TEST_F(JobRunnerTest, PastTheDeadlineOnlyTheTimeoutIsShownWhicheverEndsFirst)
{
    // The work fails once its deadline has passed: its waits end there, or (the second case) it
    // fails the moment the runner's own timer fires. In either order, one message: the deadline's.
    for (const int failAfterMs : {10'000, 300}) {
        SCOPED_TRACE(failAfterMs);
        QElapsedTimer clock;
        clock.start();
        runner.start(
            [failAfterMs]() -> JobRunner::Finish {
                WaitControl *control = WaitControl::current();
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(failAfterMs);
                while (std::chrono::steady_clock::now() < until && !control->stopped())
                    std::this_thread::sleep_for(1ms);
                // This message must not be shown: the deadline's own message stands for the whole
                // failure.
                throw AppError(QStringLiteral("Lost connection"));
            },
            300ms, timedOut());
        runner.waitUntilDone();
        const qint64 took = clock.elapsed();
        runner.stop(1s);
        // Delivers whatever the ended thread may still have queued, so a second message would turn
        // up in the list before it is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, QStringList{QStringLiteral("error too late")});
        EXPECT_GE(took, 290);
        EXPECT_LT(took, 800);
        shown.clear();
    }
}

TEST_F(JobRunnerTest, AnErrorOfTheWorkReachesTheGuardOnTheCallingThread)
{
    const auto caller = std::this_thread::get_id();
    std::thread::id guardThread;
    // Replaces the guard from SetUp, so messages appear here without the "error " prefix, and
    // notes the thread it is called on.
    runner.setGuard([&](const JobRunner::Finish &finish) {
        guardThread = std::this_thread::get_id();
        try {
            finish();
        } catch (const AppError &e) {
            shown << e.message();
        }
    });
    runner.start([]() -> JobRunner::Finish { throw AppError(QStringLiteral("Cannot create file \"x\"")); },
                 5s, timedOut());
    runner.waitUntilDone();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Cannot create file \"x\"")});
    EXPECT_EQ(guardThread, caller);
}

}   // namespace

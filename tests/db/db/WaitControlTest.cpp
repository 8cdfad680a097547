// Database work under a WaitControl, on real servers: a cancel from another thread and the
// deadline end the waits the client library's own limits would let run on.
#include "DbTestSupport.h"
#include "Fixture.h"
#include "LoopbackProxy.h"
#include "MariaDbServer.h"
#include "TestCertificates.h"
#include "db/DbQuery.h"
#include "db/WaitControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace dbtest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class WaitControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        certificates_ = std::make_unique<mvtest::TestCertificates>();
        tls_ = std::make_unique<mvtest::MariaDbServer>(certificates_->loopbackServerArgs());
        mvtest::seedDirectory(*tls_);
        plain_ = std::make_unique<mvtest::MariaDbServer>();
        mvtest::seedDirectory(*plain_);
    }
    static void TearDownTestSuite()
    {
        tls_.reset();
        plain_.reset();
        certificates_.reset();
    }

    static inline std::unique_ptr<mvtest::TestCertificates> certificates_;
    static inline std::unique_ptr<mvtest::MariaDbServer> tls_;
    static inline std::unique_ptr<mvtest::MariaDbServer> plain_;
};

// Runs action on a thread of its own under control and gives back its error and how long it took.
std::future<std::pair<QString, double>> runUnder(WaitControl &control, std::function<void()> action)
{
    return std::async(std::launch::async, [&control, action = std::move(action)] {
        const WaitControl::Scope scope(control);
        const auto start = Clock::now();
        const QString message = errorOf(action);
        return std::make_pair(message, secondsSince(start));
    });
}

TEST_F(WaitControlTest, ACancelFromAnotherThreadEndsEveryKindOfWaitAtOnce)
{
    // Each case waits where the library's own limit is seconds away: a greeting that never comes,
    // a statement on a plain connection, and one on TLS, whose reads the TLS layer makes itself.
    struct Case {
        const char *what;
        mvtest::MariaDbServer *server;
        bool connectFirst;
        bool expectTls;
    };
    const Case cases[] = {
        {"greeting never comes", plain_.get(), false, false},
        {"statement on a plain connection", plain_.get(), true, false},
        {"statement on TLS", tls_.get(), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WaitControl control(Clock::now() + 60s);
        DbConnection connection;
        pointAtDirectory(connection, *c.server);
        DbQuery query(connection);
        query.setSQL(QStringLiteral("select count(*) from firmy"));
        if (c.connectFirst) {
            // Connected under the control too, as the work connects.
            std::async(std::launch::async, [&] {
                const WaitControl::Scope scope(control);
                connection.connect();
            }).get();
            ASSERT_TRUE(connection.connected());
            EXPECT_EQ(!connection.cipher().isEmpty(), c.expectTls);
        }
        c.server->pause();
        auto result = runUnder(control, [&] {
            connection.connect();
            query.open();
        });
        std::this_thread::sleep_for(300ms);
        const auto cancelled = Clock::now();
        control.cancel();
        const auto [message, took] = result.get();
        const double afterCancel = secondsSince(cancelled);
        c.server->resume();
        EXPECT_FALSE(message.isEmpty());
        EXPECT_GE(took, 0.25);
        EXPECT_LT(afterCancel, 0.5) << message.toStdString();
        connection.disconnect();

        // A connection of the next piece of work is not touched by the cancelled one.
        pointAtDirectory(connection, *c.server);
        WaitControl next(Clock::now() + 60s);
        std::async(std::launch::async, [&] {
            const WaitControl::Scope scope(next);
            query.setSQL(QStringLiteral("select count(*) from firmy"));
            query.open();
            EXPECT_FALSE(query.eof());
        }).get();
        connection.disconnect();
    }
}

TEST_F(WaitControlTest, TheDeadlineEndsAGreetingTrickledFasterThanTheReadLimit)
{
    // One byte every 150 ms never leaves the client a second of silence, so only the deadline
    // ends the connect: the greeting alone would take over ten seconds.
    mvtest::LoopbackProxy proxy(plain_->port(), {.trickle = 150ms});
    DbConnection connection;
    pointAtDirectory(connection, *plain_);
    connection.setPort(proxy.port());
    WaitControl control(Clock::now() + 1500ms);
    const auto [message, took] = runUnder(control, [&] { connection.connect(); }).get();
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(control.expired());
    EXPECT_GE(took, 1.4);
    EXPECT_LT(took, 2.5);
    expectNoPassword(message);
}

TEST_F(WaitControlTest, AStepThatCompletesBeforeTheCancelIsNeverUndoneAndNoneRunsAfterIt)
{
    WaitControl control(Clock::now() + 60s);
    int steps = 0;
    EXPECT_TRUE(control.unlessCancelled([&] { ++steps; }));
    // A cancel while a step runs waits for it.
    std::promise<void> inside;
    std::atomic<bool> stepDone{false};
    auto step = std::async(std::launch::async, [&] {
        return control.unlessCancelled([&] {
            inside.set_value();
            std::this_thread::sleep_for(200ms);
            stepDone = true;
        });
    });
    inside.get_future().wait();
    control.cancel();
    EXPECT_TRUE(stepDone.load()) << "cancel() returned while the step still ran";
    EXPECT_TRUE(step.get());
    EXPECT_FALSE(control.unlessCancelled([&] { ++steps; }));
    EXPECT_EQ(steps, 1);
}

}   // namespace

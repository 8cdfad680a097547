// Lookups that wait for a slow or stalled server: the deadline ends them with its message, and a
// newer lookup abandons the waiting one so that only the newer one is fetched and shown.
#include "LookupHarness.h"
#include "LoopbackProxy.h"
#include "SeedData.h"
#include "core/AppError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace std::chrono_literals;

namespace {

// A `firmy` row for Firma B's database reached through a port of the test's choosing.
constexpr const char *kIcoThroughProxy = "11111116";

class WaitingLookupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture_ = std::make_unique<mvtest::Fixture>(); }
    static void TearDownTestSuite() { fixture_.reset(); }
    void SetUp() override { h = std::make_unique<LookupHarness>(*fixture_); }
    void TearDown() override
    {
        fixture_->directory().exec(std::string("DELETE FROM brinol.firmy WHERE ico = '") + kIcoThroughProxy +
                                   "'");
    }

    // Firma B's database behind a proxy; the settings name that company.
    void routeThrough(const mvtest::LoopbackProxy &proxy, const QString &extraLogOn = {})
    {
        fixture_->directory().exec(
            std::string("INSERT INTO brinol.firmy (ico, host, port, `database`, user_android, pass_android) "
                        "VALUES ('") +
            kIcoThroughProxy + "', '127.0.0.1', '" + std::to_string(proxy.port()) + "', '" +
            seed::kCompanyB.database + "', '" + seed::kCompanyB.user + "', '" + seed::kCompanyB.password +
            "')");
        h->configure(kIcoThroughProxy, extraLogOn);
    }

    static void spin(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    static inline std::unique_ptr<mvtest::Fixture> fixture_;
    std::unique_ptr<LookupHarness> h;
};

TEST_F(WaitingLookupTest, TheDeadlineEndsALookupThatTheClientsOwnLimitsLetRunOn)
{
    // One byte every 200 ms: no wait of the client's lasts long enough to give up, and the
    // greeting and login alone take half a minute.
    mvtest::LoopbackProxy proxy(fixture_->second().port(), {.trickle = 200ms});
    const struct {
        const char *timeout;
        int seconds;
    } cases[] = {
        {"Timeout=5\n", 5}, {"Timeout=2\n", 5},   // below the least the setting allows
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.timeout);
        routeThrough(proxy, QString::fromLatin1(c.timeout));
        h->memory.shown(QStringLiteral("12345679"));
        QElapsedTimer timer;
        timer.start();
        QString message;
        try {
            h->lookups->invoice(QString::fromStdString(seed::invoiceThisYear()), 1);
        } catch (const AppError &e) {
            message = e.message();
        }
        const qint64 took = timer.elapsed();
        EXPECT_EQ(message, QStringLiteral("Database server did not answer within %1 s").arg(c.seconds));
        EXPECT_GE(took, c.seconds * 1000 - 50);
        EXPECT_LT(took, c.seconds * 1000 + 1500);
        EXPECT_TRUE(h->presentation.calls.isEmpty());
        EXPECT_EQ(h->memory.lastNumber(), QStringLiteral("12345679"));
        EXPECT_EQ(QDir(h->folder()).entryList(QDir::Files), QStringList{QStringLiteral("mirvaklon.INI")});
        fixture_->directory().exec(std::string("DELETE FROM brinol.firmy WHERE ico = '") + kIcoThroughProxy +
                                   "'");
    }

    // The next lookup, on a server that answers, works.
    h->configure(seed::kCompanyA.ico);
    h->lookups->invoice(QString::fromStdString(seed::invoiceThisYear()), 1);
    EXPECT_EQ(h->presentation.calls, QStringList{QStringLiteral("preview fa.pdf")});
}

TEST_F(WaitingLookupTest, ANewerLookupAbandonsTheWaitingOneWhichIsNeverFetchedNorShown)
{
    mvtest::LoopbackProxy proxy(fixture_->second().port(), {.record = true});
    routeThrough(proxy);
    const std::string first = seed::invoiceLastYear();
    const std::string second = seed::invoiceThisYear();

    fixture_->second().pause();
    h->lookups->unwaited().invoice(QString::fromStdString(first), 1);
    spin(300);
    EXPECT_TRUE(h->jobs.running());
    h->lookups->unwaited().invoice(QString::fromStdString(second), 1);
    spin(300);
    fixture_->second().resume();
    h->jobs.waitUntilDone();
    ASSERT_FALSE(h->lookups->takeError());
    spin(100);   // anything the abandoned work might still hand over

    EXPECT_EQ(h->presentation.calls, QStringList{QStringLiteral("preview fa.pdf")});
    EXPECT_EQ(h->memory.lastNumber(), QString::fromStdString(second));
    EXPECT_TRUE(h->read("fa.pdf").contains(
        QByteArray::fromStdString(seed::pdfLabel("Faktura", second, seed::kCompanyB))));
    // The abandoned lookup's statement never reached the server; nothing temporary is left.
    const std::string crossed = proxy.allBytes();
    EXPECT_EQ(crossed.find(first), std::string::npos);
    EXPECT_NE(crossed.find(second), std::string::npos);
    EXPECT_EQ(QDir(h->folder()).entryList(QDir::Files).filter(QStringLiteral("fa.pdf.")), QStringList{});
}

}   // namespace

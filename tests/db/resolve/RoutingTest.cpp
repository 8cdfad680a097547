#include "LookupHarness.h"
#include "SeedData.h"
#include "core/AppError.h"

#include <gtest/gtest.h>

namespace {

class RoutingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture_ = std::make_unique<mvtest::Fixture>(); }
    static void TearDownTestSuite() { fixture_.reset(); }
    void SetUp() override { h = std::make_unique<LookupHarness>(*fixture_); }

    Routing::Outcome route()
    {
        return h->routing.route(h->query, h->firma, [this] { ++h->missingOpened; });
    }

    static inline std::unique_ptr<mvtest::Fixture> fixture_;
    std::unique_ptr<LookupHarness> h;
};

TEST_F(RoutingTest, PointsTheConnectionAtTheCompanysOwnDatabase)
{
    const struct {
        const seed::Company &company;
        const char *host;
        bool second;
    } cases[] = {
        {seed::kCompanyA, "127.0.0.1", false},
        {seed::kCompanyB, "localhost", true},   // another server, on another port
    };
    for (const auto &c : cases) {
        h->configure(c.company.ico);
        ASSERT_EQ(route(), Routing::Outcome::Routed) << c.company.ico;
        EXPECT_EQ(h->firma, QString::fromLatin1(c.company.ico));
        EXPECT_FALSE(h->connection.connected());
        EXPECT_EQ(h->connection.hostName(), QString::fromLatin1(c.host));
        EXPECT_EQ(h->connection.port(), c.second ? fixture_->second().port() : fixture_->directory().port());
        EXPECT_EQ(h->connection.database(), QString::fromLatin1(c.company.database));
        EXPECT_EQ(h->connection.user(), QString::fromLatin1(c.company.user));
        // The next query connects there, with the credentials from the directory.
        h->query.setSQL(QStringLiteral("select database()"));
        h->query.setParams({});
        h->query.open();
        EXPECT_EQ(h->query.asText(0), QString::fromLatin1(c.company.database));
        h->query.close();
        h->connection.disconnect();
    }
    EXPECT_EQ(h->missingOpened, 0);
}

TEST_F(RoutingTest, ACompanyNotInTheDirectoryOpensTheDialogAndChangesNoStatement)
{
    const char *const numbers[] = {
        "",
        seed::kIcoNotInDirectory,
        "12\" or \"1\"=\"1",
        "' OR '1'='1' --",
        "27082440'; drop table firmy; --",
        "27082440\\",
        "%",
    };
    int opened = 0;
    for (const char *number : numbers) {
        h->configure(number);
        EXPECT_EQ(route(), Routing::Outcome::CompanyMissing) << number;
        EXPECT_EQ(h->missingOpened, ++opened) << number;
        EXPECT_EQ(h->firma, QString::fromUtf8(number));
        // It stays with the directory until the next routing.
        EXPECT_TRUE(h->connection.connected());
        EXPECT_FALSE(h->query.isOpen());
    }
    EXPECT_EQ(fixture_->directory().queryValue("select count(*) from brinol.firmy"), "7");
}

TEST_F(RoutingTest, ThePartnerSearchVariantKeepsItsOwnCompanyAndOpensNoDialog)
{
    // The partner search routes its own query into a value of its own, with no dialog to open.
    h->configure(seed::kCompanyB.ico);
    h->firma = QStringLiteral("27082440");
    DbQuery own(h->connection);
    QString company;
    EXPECT_EQ(h->routing.route(own, company, {}), Routing::Outcome::Routed);
    EXPECT_EQ(company, QString::fromLatin1(seed::kCompanyB.ico));
    EXPECT_EQ(h->firma, QStringLiteral("27082440"));
    EXPECT_EQ(h->connection.port(), fixture_->second().port());

    h->configure(seed::kIcoNotInDirectory);
    EXPECT_EQ(h->routing.route(own, company, {}), Routing::Outcome::CompanyMissing);
    EXPECT_FALSE(own.isOpen());
    EXPECT_EQ(h->missingOpened, 0);
}

TEST_F(RoutingTest, PortColumnThatIsNoIntegerEndsTheActivationWithTheConversionMessage)
{
    const struct {
        const char *ico;
        const char *message;
    } cases[] = {
        {seed::kIcoEmptyPort, "'' is not a valid integer value"},
        {seed::kIcoBadPort, "'33O6' is not a valid integer value"},
    };
    for (const auto &c : cases) {
        h->configure(c.ico);
        try {
            route();
            ADD_FAILURE() << "no error for " << c.ico;
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(h->firma, QString::fromLatin1(c.ico));
        EXPECT_FALSE(h->connection.connected());
    }
}

TEST_F(RoutingTest, MissingPortSettingMeansTheStandardPort)
{
    h->configure(seed::kCompanyA.ico, {}, true, 0);
    EXPECT_THROW(route(), AppError);   // nothing of ours listens on 3306
    EXPECT_EQ(h->connection.port(), 3306);
    EXPECT_EQ(h->connection.database(), QStringLiteral("brinol"));
    EXPECT_EQ(h->connection.user(), QStringLiteral("aujczrwpung"));
}

TEST_F(RoutingTest, DirectoryErrorsCarryTheClientsMessageWithoutThePassword)
{
    const struct {
        const char *what;
        QString logOn;
        bool password;
        int port;
    } cases[] = {
        {"no password", {}, false, -1},
        {"wrong password", QStringLiteral("Password=Jine-heslo-99\n"), false, -1},
        {"unknown database", QStringLiteral("Database=neni_tu\n"), true, -1},
        {"server down", {}, true, mvtest::MariaDbServer::freePort()},
    };
    for (const auto &c : cases) {
        h->configure(seed::kCompanyA.ico, c.logOn, c.password, c.port);
        try {
            route();
            ADD_FAILURE() << c.what;
        } catch (const AppError &e) {
            EXPECT_FALSE(e.message().isEmpty()) << c.what;
            EXPECT_FALSE(e.message().contains(QString::fromUtf8(seed::kDirectoryPassword))) << c.what;
            EXPECT_FALSE(e.message().contains(QStringLiteral("Jine-heslo-99"))) << c.what;
        }
        // firma was read before the directory was asked
        EXPECT_EQ(h->firma, QString::fromLatin1(seed::kCompanyA.ico)) << c.what;
    }
    // and the next routing works
    h->configure(seed::kCompanyA.ico);
    EXPECT_EQ(route(), Routing::Outcome::Routed);
}

}   // namespace

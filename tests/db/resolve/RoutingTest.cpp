/*
 * Checks how Routing::route() turns the configured company number into a usable connection: it
 * reads the settings, looks the number up in the directory and points the connection at the host,
 * port, database and user found there. A test picks its case by rewriting the settings with
 * configure(), then routes and looks at the outcome, the company value and the state of the
 * connection. The result is Routed, CompanyMissing or an AppError. One test starts its own
 * executable again inside a network namespace, so that port 3306 is free for it.
 */
#include "LookupHarness.h"
#include "SeedData.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"

#include <QFileInfo>
#include <QProcess>
#include <cstring>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class RoutingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture_ = std::make_unique<mvtest::Fixture>(); }
    static void TearDownTestSuite() { fixture_.reset(); }
    void SetUp() override { h = std::make_unique<LookupHarness>(*fixture_); }

    // Routes with the harness's own query and company value. The callback stands for the company
    // dialog and merely counts, so a test can tell whether and how often it would have opened.
    Routing::Outcome route()
    {
        return h->routing.route(h->query, h->firma, [this] { ++h->missingOpened; });
    }

    static inline std::unique_ptr<mvtest::Fixture> fixture_;
    std::unique_ptr<LookupHarness> h;
};

TEST_F(RoutingTest, PointsTheConnectionAtTheCompanysOwnDatabase)
{
    // Company A lives on the directory's server and B on the second, so B shows that the port
    // changes too. Its host is also a special case: MySQL client libraries by default take the
    // name localhost to mean the local socket, yet the query below must end up in B's database.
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
        // Routing leaves the directory and sets the new coordinates without connecting; the
        // connection is made by the next query's open().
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
    // Besides an empty and an unknown number, these are values that would change a statement built
    // by pasting text: closing quotes, comment marks, a second statement, a final backslash that
    // would escape the closing quote, and a % that would match any row under LIKE. Sent as plain
    // values they match no company.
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
        // Counts up by exactly one per case, so a dialog opened twice fails as well as one not
        // opened.
        EXPECT_EQ(h->missingOpened, ++opened) << number;
        // The company value takes the configured text unchanged even when the directory does not
        // know it.
        EXPECT_EQ(h->firma, QString::fromUtf8(number));
        // It stays with the directory until the next routing.
        EXPECT_TRUE(h->connection.connected());
        EXPECT_FALSE(h->query.isOpen());
    }
    // The seeded table has 7 rows. A dropped table would make this query fail, and added or
    // removed rows would change the count, so a test that inserts companies has to delete them
    // again.
    EXPECT_EQ(fixture_->directory().queryValue("select count(*) from brinol.firmy"), "7");
}

TEST_F(RoutingTest, ThePartnerSearchVariantKeepsItsOwnCompanyAndOpensNoDialog)
{
    // The partner search routes its own query into a value of its own, with no dialog to open.
    h->configure(seed::kCompanyB.ico);
    // Set to something other than the configured company, so a write to the harness's value would
    // be seen.
    h->firma = QStringLiteral("27082440");
    // A separate query on the same connection: its routing moves the connection for the harness's
    // query too, which the port check below relies on.
    DbQuery own(h->connection);
    QString company;
    EXPECT_EQ(h->routing.route(own, company, {}), Routing::Outcome::Routed);
    EXPECT_EQ(company, QString::fromLatin1(seed::kCompanyB.ico));
    EXPECT_EQ(h->firma, QStringLiteral("27082440"));
    EXPECT_EQ(h->connection.port(), fixture_->second().port());

    h->configure(seed::kIcoNotInDirectory);
    // The callback is empty here, so a miss has to report through its outcome alone and must not
    // call it.
    EXPECT_EQ(h->routing.route(own, company, {}), Routing::Outcome::CompanyMissing);
    EXPECT_FALSE(own.isOpen());
    EXPECT_EQ(h->missingOpened, 0);
}

TEST_F(RoutingTest, PortColumnThatIsNoIntegerEndsTheActivationWithTheConversionMessage)
{
    // The column is text, so it can hold what is no number: an empty string, or 33O6 with a letter
    // O where a zero belongs. The message quotes the value as stored.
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
        // The company value was set before the port was converted, so it survives the error.
        EXPECT_EQ(h->firma, QString::fromLatin1(c.ico));
        // An error closes the directory connection, whereas a missing company leaves it open.
        EXPECT_FALSE(h->connection.connected());
    }
}

TEST_F(RoutingTest, PortsOutsideTcpsRangeAndEmptyHostsAreErrorsNamingTheirSource)
{
    // Rows of their own, removed again: the other tests count the directory's rows.
    fixture_->directory().exec(
        "INSERT INTO brinol.firmy (ico, host, port, `database`, user_android, pass_android) VALUES "
        "('90000001', '127.0.0.1', '70000', 'firma_a', 'android_a', 'Heslo-A-5v'),"
        "('90000002', '127.0.0.1', '-1', 'firma_a', 'android_a', 'Heslo-A-5v'),"
        "('90000003', '127.0.0.1', '0', 'firma_a', 'android_a', 'Heslo-A-5v'),"
        "('90000004', '', '3306', 'firma_a', 'android_a', 'Heslo-A-5v'),"
        "('90000005', NULL, '3306', 'firma_a', 'android_a', 'Heslo-A-5v')");
    // A destructor does the deleting so that the rows go even when the test is left early. In LIKE
    // the underscore stands for exactly one character, so the pattern covers 90000001 to 90000005.
    struct Cleanup {
        mvtest::MariaDbServer &server;
        ~Cleanup() { server.exec("DELETE FROM brinol.firmy WHERE ico LIKE '9000000_'"); }
    } cleanup{fixture_->directory()};

    // Ports are 16 bits wide, so without a range check 65536 would wrap to 0 and 70000 to 4464,
    // and the client would try some other port. The message names firmy.port or LogOn/SQLport,
    // depending on where the number came from.
    const struct {
        const char *ico;
        int directoryPort;   // -1: the fixture's directory
        const char *message;
    } cases[] = {
        {"90000001", -1, "Invalid port 70000 in firmy.port: a port is a number from 1 to 65535"},
        {"90000002", -1, "Invalid port -1 in firmy.port: a port is a number from 1 to 65535"},
        {"90000003", -1, "Invalid port 0 in firmy.port: a port is a number from 1 to 65535"},
        {"90000004", -1, "The directory names no host for company 90000004 (firmy.host)"},
        {"90000005", -1, "The directory names no host for company 90000005 (firmy.host)"},
        {seed::kCompanyA.ico, 70000,
         "Invalid port 70000 in LogOn/SQLport: a port is a number from 1 to 65535"},
        {seed::kCompanyA.ico, 65536,
         "Invalid port 65536 in LogOn/SQLport: a port is a number from 1 to 65535"},
    };
    for (const auto &c : cases) {
        // The last argument sets the directory's own port; -1 keeps the fixture's, so those cases
        // reach the directory and fail on its row.
        h->configure(c.ico, {}, true, c.directoryPort);
        try {
            route();
            ADD_FAILURE() << "no error for " << c.ico << " port " << c.directoryPort;
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_FALSE(h->connection.connected());
    }
    // A zero setting is no port either, though the client would take it for 3306.
    h->configure(seed::kCompanyA.ico, QStringLiteral("SQLport=0\n"), true, 0);
    // The zero went in as extra text because configure() takes a directoryPort of 0 to mean that
    // the key is left out.
    EXPECT_THROW(route(), AppError);
    h->configure(seed::kCompanyA.ico);
    // Shows that the refused ports left nothing behind that would stop a valid routing.
    EXPECT_EQ(route(), Routing::Outcome::Routed);
}

TEST_F(RoutingTest, TransportSecuritySettingsAreReadAtEveryRouting)
{
    // Our servers here offer no TLS: where the values land is checked, and what a file that is
    // not there does. The modes themselves meet TLS servers in the lookups' own tests.
    struct {
        const char *logOn;
        SslMode mode;
    } const cases[] = {
        {"", SslMode::Preferred},
        {"SslMode=\n", SslMode::Preferred},
        {"SslMode=disabled\n", SslMode::Disabled},
        {"SslMode=Required\n", SslMode::Required},
    };
    for (const auto &c : cases) {
        h->configure(seed::kCompanyA.ico, QString::fromLatin1(c.logOn));
        // Preferred falls back to a plain connection when the server offers no TLS, while Required
        // must fail instead.
        if (c.mode == SslMode::Required)
            EXPECT_THROW(route(), AppError) << c.logOn;
        else
            EXPECT_EQ(route(), Routing::Outcome::Routed) << c.logOn;
        // Checked after a failure too: the mode is stored before the connection is tried, so it
        // can be read either way.
        EXPECT_EQ(h->connection.transportSecurity().mode, c.mode) << c.logOn;
    }

    // These end with a message about the setting itself. The unknown value is repeated as written,
    // and a certificate file is named by its full path, so a relative one shows the folder it was
    // looked for in.
    const struct {
        const char *logOn;
        QString message;
    } errors[] = {
        {"SslMode=ALWAYS\n", QStringLiteral("Unknown value \"ALWAYS\" of LogOn/SslMode: DISABLED, PREFERRED, "
                                            "REQUIRED, VERIFY_CA or VERIFY_IDENTITY")},
        // A relative file lies beside the program.
        {"SslMode=VERIFY_CA\nSslCa=certs/ca.pem\n",
         QStringLiteral("Cannot read the certificate authorities file \"%1certs/ca.pem\"")
             .arg(executableFolder())},
        {"SslMode=verify_identity\nSslCa=/nowhere/ca.pem\n",
         QStringLiteral("Cannot read the certificate authorities file \"/nowhere/ca.pem\"")},
    };
    for (const auto &e : errors) {
        h->configure(seed::kCompanyA.ico, QString::fromLatin1(e.logOn));
        try {
            route();
            ADD_FAILURE() << "no error for " << e.logOn;
        } catch (const AppError &error) {
            EXPECT_EQ(error.message(), e.message);
        }
    }
}

// The directory on the standard port itself. This machine may have a server of its own on 3306,
// so the case runs again in a network of its own (a network namespace, whose loopback nothing
// else reaches), with a fixture directory listening on 3306 there.
const char *const kPrivateNetwork = "MV_PRIVATE_NETWORK";

// The new namespace's loopback starts down.
bool bringLoopbackUp()
{
    // The interface calls need some socket as a handle; nothing is sent through it.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    // Copies at most IFNAMSIZ - 1 characters into a structure that was zeroed, so the name stays
    // terminated.
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The current flags are read first so that IFF_UP is added to them; writing IFF_UP alone would
    // clear the others.
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
}

TEST(RoutingOnTheStandardPort, MissingPortSettingConnectsToTheDirectoryOnPort3306)
{
    // The test runs in two processes. Without the variable it finds a way to make a namespace,
    // starts itself there and judges the result; with the variable set it goes on to the real
    // checks further down.
    if (!qEnvironmentVariableIsSet(kPrivateNetwork)) {
        // Root makes the namespace itself where it may; anybody else (or a root without that
        // right, in a container) through a user namespace of its own.
        QStringList unshare;
        for (const QStringList &candidate :
             {QStringList{QStringLiteral("-n")}, QStringList{QStringLiteral("-r"), QStringLiteral("-n")}}) {
            // A trial run of the command true: exit code 0 shows that the namespace can be made
            // with these options. QProcess::execute gives a negative value when the program cannot
            // be started, so a machine without unshare ends in the skip below.
            if (QProcess::execute(QStringLiteral("unshare"),
                                  candidate + QStringList{QStringLiteral("true")}) == 0) {
                unshare = candidate;
                break;
            }
        }
        if (unshare.isEmpty())
            GTEST_SKIP() << "no network namespace can be made here";
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Tells the child that it is already inside; without it the child would start another
        // child in turn.
        environment.insert(QString::fromLatin1(kPrivateNetwork), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The link is resolved here, in the test's own process. Passed on as /proc/self/exe it
        // would be looked up by unshare and name that program instead. The filter limits the child
        // to this one test.
        child.start(QStringLiteral("unshare"),
                    unshare + QStringList{QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                                          QStringLiteral("--gtest_filter=%1.%2")
                                              .arg(QLatin1String(test->test_suite_name()),
                                                   QLatin1String(test->name()))});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        // The exit code is 0 for a skipped test as well, so it does not prove on its own that the
        // checks were made.
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The run in the namespace ran the case, and did not skip it.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }

    ASSERT_TRUE(bringLoopbackUp());
    // Starting a server on the fixed port works because the namespace has its own port space, even
    // when the machine outside already uses 3306.
    mvtest::Fixture fixture(false, {}, std::nullopt, Routing::kDefaultPort);
    ASSERT_EQ(fixture.directory().port(), 3306);
    LookupHarness h(fixture);
    // No port, user nor database in the settings: the directory's own defaults.
    h.configure(seed::kCompanyA.ico, {}, true, 0);
    ASSERT_EQ(h.routing.route(h.query, h.firma, {}), Routing::Outcome::Routed);
    EXPECT_EQ(h.connection.port(), 3306);
    // Firma A lives on the directory's server: the company connection goes to 3306 as well.
    h.query.setSQL(QStringLiteral("select @@port, database()"));
    h.query.setParams({});
    h.query.open();
    // This is the port the server reports for itself, so it confirms where the connection really
    // went, beyond the value stored in the connection object.
    EXPECT_EQ(h.query.asText(0), QStringLiteral("3306"));
    EXPECT_EQ(h.query.asText(1), QString::fromLatin1(seed::kCompanyA.database));
    h.query.close();
}

TEST_F(RoutingTest, DirectoryErrorsCarryTheClientsMessageWithoutThePassword)
{
    // The wrong password is written through the extra lines with the regular one switched off, so
    // the section holds a single Password key. The last case takes a free port, where no server
    // listens.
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
            // Neither the correct password nor the wrong one from the settings may show up in a
            // text that can reach the user.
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

/*
 * Checks the life cycle of DbConnection against real MariaDB servers: connecting on demand, locked
 * coordinates while connected, error texts, timeouts and disconnecting under open queries. Most
 * tests use the shared fixture, while the one that pauses a server starts its own so that the
 * others aren't held up. Coordinates are set first, then connect() or DbQuery::open() makes the
 * connection, and disconnect() closes the queries and unlocks the setters. The password has to be
 * set again before each new connection.
 */
#include "DbTestSupport.h"
#include "Fixture.h"
#include "db/DbQuery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>

using namespace dbtest;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

namespace {

class DbConnectionTest : public ::testing::Test {
protected:
    // The servers are started once for the whole suite. fixture() dereferences this pointer and is
    // valid only between the two suite hooks.
    static void SetUpTestSuite() { fixture_ = std::make_unique<mvtest::Fixture>(); }
    static void TearDownTestSuite() { fixture_.reset(); }
    static mvtest::Fixture &fixture() { return *fixture_; }

private:
    static inline std::unique_ptr<mvtest::Fixture> fixture_;
};

// Measured on the steady clock, so a change of the system time during a test can't distort the
// result.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The query opens the connection by itself, and the server is then asked how it sees the client.
TEST_F(DbConnectionTest, ReachesLocalhostOverTcpInCp1250AndKeepsCoordinatesWhileConnected)
{
    DbConnection connection;
    // "localhost" would mean the system's socket, where no server of ours listens.
    pointAtDirectory(connection, fixture().directory(), QStringLiteral("localhost"));
    DbQuery query(connection);
    query.setSQL(QStringLiteral("select user(), @@character_set_client, @@character_set_connection, "
                                "@@character_set_results, @@port"));
    EXPECT_FALSE(connection.connected());
    query.open();   // connects first
    EXPECT_TRUE(connection.connected());
    // The host part is the evidence for TCP: a login through the local socket would be reported as
    // coming from localhost.
    EXPECT_EQ(query.asText(0), QStringLiteral("aujczrwpung@127.0.0.1"));
    EXPECT_EQ(query.asText(1), QStringLiteral("cp1250"));
    EXPECT_EQ(query.asText(2), QStringLiteral("cp1250"));
    EXPECT_EQ(query.asText(3), QStringLiteral("cp1250"));
    // Confirms that the answer came from the fixture's server and not from another one on the same
    // machine.
    EXPECT_EQ(query.asText(4), QString::number(fixture().directory().port()));

    // The same calls are run twice, first connected, where each must throw, and later
    // disconnected, where each must pass. They capture the connection by reference and so act on
    // its state at the time of the call.
    const std::function<void()> setters[] = {
        [&] { connection.setHostName(QStringLiteral("127.0.0.2")); },
        [&] { connection.setPort(1); },
        [&] { connection.setDatabase(QStringLiteral("firma_a")); },
        [&] { connection.setUser(QStringLiteral("android_a")); },
        [&] { connection.setPassword(QStringLiteral("x")); },
    };
    for (const auto &set : setters)
        EXPECT_THROW(set(), AppError);
    // The rejected setPort(1) must not have stored its value before throwing.
    EXPECT_EQ(connection.port(), fixture().directory().port());

    connection.disconnect();
    EXPECT_FALSE(connection.connected());
    // The query was left open on purpose: disconnecting has to close it too.
    EXPECT_FALSE(query.isOpen());
    connection.disconnect();   // harmless when disconnected
    for (const auto &set : setters)
        EXPECT_NO_THROW(set());
}

// Each case breaks one coordinate and expects the server's or client library's own wording, which
// tells the user what to correct.
TEST_F(DbConnectionTest, ConnectErrorsCarryTheClientMessageAndNoPassword)
{
    // This user may read every database, so a missing one is reported as unknown. A user without
    // such rights gets "Access denied" instead, as the last case shows. IF NOT EXISTS lets the
    // statement run again on a server that already has the user.
    fixture().directory().exec(
        "CREATE USER IF NOT EXISTS 'ctenar'@'127.0.0.1' IDENTIFIED BY 'Ctenar-Heslo-3';"
        "GRANT SELECT ON *.* TO 'ctenar'@'127.0.0.1'");
    struct Case {
        const char *what;
        int port;
        const char *database;
        const char *user;
        const char *password;
        const char *message;
    };
    const int dir = fixture().directory().port();
    const Case cases[] = {
        {"server down", fixture().deadPort(), "brinol", seed::kDirectoryUser, seed::kDirectoryPassword,
         "Can't connect to server on '127.0.0.1'"},
        {"wrong password", dir, "brinol", seed::kDirectoryUser, "Nespravne-Heslo-9z",
         "Access denied for user 'aujczrwpung'@'127.0.0.1' (using password: YES)"},
        {"unknown database", dir, "neexistuje", "ctenar", "Ctenar-Heslo-3", "Unknown database 'neexistuje'"},
        {"unknown Czech database", dir, "účetnictví", "ctenar", "Ctenar-Heslo-3",
         "Unknown database 'účetnictví'"},
        {"database not granted", dir, "firma_a", seed::kDirectoryUser, seed::kDirectoryPassword,
         "Access denied for user 'aujczrwpung'@'127.0.0.1' to database 'firma_a'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DbConnection connection;
        connection.setHostName(QStringLiteral("127.0.0.1"));
        connection.setPort(c.port);
        // The names are UTF-8 literals. The Czech database name has to survive the way to the
        // server and back in the error text.
        connection.setDatabase(QString::fromUtf8(c.database));
        connection.setUser(QString::fromUtf8(c.user));
        connection.setPassword(QString::fromUtf8(c.password));
        const QString message = errorOf([&] { connection.connect(); });
        EXPECT_THAT(message.toStdString(), HasSubstr(c.message));
        // Looks for the very password of this case, not just for the usual one.
        expectNoPassword(message, c.password);
        EXPECT_FALSE(connection.connected());

        // The failed attempt leaves nothing behind: the same object connects once corrected.
        pointAtDirectory(connection, fixture().directory());
        // The failed attempt must not count as connected, or the setters used by pointAtDirectory
        // would have thrown already.
        EXPECT_NO_THROW(connection.connect());
        EXPECT_TRUE(connection.connected());
    }
}

TEST_F(DbConnectionTest, ServerThatNeverAnswersFailsWithinTheConnectTimeout)
{
    // Accepts TCP connections (the kernel completes them) and never says a word.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The port stays zero, so bind() picks a free one and getsockname() below reads back which it
    // was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // accept() is never called. The backlog is enough for the client's TCP connect to succeed, so
    // the wait under test is the one for the server's greeting.
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);

    DbConnection connection;
    connection.setHostName(QStringLiteral("127.0.0.1"));
    connection.setPort(ntohs(address.sin_port));
    connection.setUser(QString::fromUtf8(seed::kDirectoryUser));
    connection.setPassword(QString::fromUtf8(seed::kDirectoryPassword));
    const auto start = Clock::now();
    const QString message = errorOf([&] { connection.connect(); });
    const double took = secondsSince(start);
    close(listener);

    EXPECT_FALSE(message.isEmpty());
    expectNoPassword(message);
    EXPECT_FALSE(connection.connected());
    // The lower bound shows that the client really waited and wasn't turned away at once, with a
    // second of tolerance. The upper bound leaves three seconds for a slow machine. setTimeouts()
    // isn't called, so the default limit applies.
    EXPECT_GE(took, DbConnection::kConnectTimeout - 1);
    EXPECT_LT(took, DbConnection::kConnectTimeout + 3);
}

// Two kinds of hang: a statement sent to a stopped server must give up by itself, and a disconnect
// in the middle of a result must not wait at all.
TEST_F(DbConnectionTest, HungServerFailsWithinTheReadTimeoutAndDisconnectDoesNotWait)
{
    mvtest::MariaDbServer server;
    server.exec("CREATE DATABASE t; CREATE USER 'u'@'127.0.0.1' IDENTIFIED BY 'Uziv-Heslo-4';"
                "GRANT SELECT ON t.* TO 'u'@'127.0.0.1'");
    DbConnection connection;
    pointAt(connection, server, "t", "u", "Uziv-Heslo-4");
    // Short limits keep the test quick. They are set before the first open, so the connection is
    // made with them.
    connection.setTimeouts(2, 2, 2);
    DbQuery query(connection);
    query.setSQL(QStringLiteral("select 1"));
    // Connects while the server still responds. Without this, the timed open below would measure
    // connecting instead of waiting for a statement's answer.
    query.open();
    query.close();

    server.pause();
    auto start = Clock::now();
    const QString message = errorOf([&] { query.open(); });
    const double took = secondsSince(start);
    EXPECT_FALSE(message.isEmpty());
    // Two seconds of read timeout plus three of tolerance: a wait of five seconds or more fails.
    EXPECT_LT(took, 2 + 3);
    EXPECT_FALSE(query.isOpen());

    // A query in the middle of a streamed result on the hung server: no rows are drained.
    server.resume();
    connection.disconnect();
    // Each connection takes its password anew: it is wiped once used.
    connection.setPassword(QStringLiteral("Uziv-Heslo-4"));
    // Fifty rows of 1,000,000 bytes are about 50 MB, far more than the socket buffers hold, so
    // most of the result is still unread when the server is paused. The binary cast makes the rows
    // come streamed.
    query.setSQL(QStringLiteral("select cast(repeat('x', 1000000) as binary) from seq_1_to_50"));
    query.open();
    // Without a first row in hand, the disconnect below wouldn't interrupt a running result.
    ASSERT_FALSE(query.eof());
    server.pause();
    start = Clock::now();
    connection.disconnect();
    // One second is below the two-second read timeout, so even a single read that waits for the
    // paused server would fail the test.
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_FALSE(query.isOpen());

    server.resume();
    connection.setPassword(QStringLiteral("Uziv-Heslo-4"));
    query.setSQL(QStringLiteral("select 2"));
    query.open();
    EXPECT_EQ(query.asText(0), QStringLiteral("2"));
}

// Runs once for each way of fetching, because a streamed result still occupies the connection when
// it is cut off and a result taken whole does not.
TEST_F(DbConnectionTest, DisconnectClosesOpenQueriesAndTheNextStatementWorks)
{
    struct Case {
        const char *what;
        const char *sql;
    };
    const Case cases[] = {
        {"rows taken whole", "select ico, nazevpodni from adresar order by id"},
        {"rows streamed with blobs", "select id, obsah from doklady order by id"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DbConnection connection;
        pointAtCompany(connection, fixture().directory(), seed::kCompanyA);
        DbQuery list(connection);
        DbQuery other(connection);
        list.setSQL(QString::fromLatin1(c.sql));
        list.open();
        // open() stands on the first row already, so this moves to the second.
        ASSERT_TRUE(list.next());   // in the middle of the result

        connection.disconnect();
        EXPECT_FALSE(list.isOpen());
        EXPECT_FALSE(connection.connected());

        other.setSQL(QStringLiteral("select count(*) from doklady"));
        // Repeated because the password was used up by the first connection.
        pointAtCompany(connection, fixture().directory(), seed::kCompanyA);
        other.open();   // reconnects
        EXPECT_TRUE(connection.connected());
        // The expected count comes through the server helper, not through the connection under
        // test.
        EXPECT_EQ(other.asText(0).toStdString(),
                  fixture().directory().queryValue("select count(*) from firma_a.doklady"));
        other.close();

        // The closed query kept its statement, so it can be opened again on the new connection
        // without setSQL().
        list.open();
        // Starts at one for the row open() stands on, as next() counts only those after it.
        int rows = 1;
        while (list.next())
            ++rows;
        EXPECT_GE(rows, 6);
    }
}

}   // namespace

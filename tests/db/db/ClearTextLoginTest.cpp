/*
 * Drives DbConnection against a fake server that asks for the password in clear text, and checks
 * from both ends whether the password was sent. The client side is judged by the error text of
 * connect(), the server side by the bytes and connection counts the fake recorded. Without TLS the
 * login has to stop before the password; over TLS the password has to arrive. The last test takes
 * one connection object from the fake to a real server, to show that a refusal leaves no state
 * behind.
 */
#include "DbTestSupport.h"
#include "Fixture.h"
#include "FakeClearTextServer.h"
#include "TestCertificates.h"
#include "db/DbQuery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace dbtest;
using mvtest::FakeClearTextServer;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr const char *kUser = "fake_user";
// Distinctive enough that finding it in an error text or in the bytes received by the fake can
// only mean that it leaked there.
constexpr const char *kPassword = "Secret-Pw-123";

// Both texts are matched as substrings, so the words around them in the message may change freely.
constexpr const char *kRefusedOnPlain =
    "asked for the password in clear text on an unencrypted connection; it was not sent";
constexpr const char *kMethodNotAllowed =
    "asked for a login method that would send the password in clear text; it was not sent";

// Fake servers that ask for the password in clear text, some of them over TLS with a
// certificate of the throw-away authority.
class ClearTextLoginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { certificates_ = std::make_unique<mvtest::TestCertificates>(); }
    static void TearDownTestSuite() { certificates_.reset(); }

    // Dereferences certificates_, so it may be called only from test bodies, after SetUpTestSuite
    // has run.
    static FakeClearTextServer::Options::Tls tls()
    {
        return {certificates_->serverCertificate(), certificates_->serverKey()};
    }

    static inline std::unique_ptr<mvtest::TestCertificates> certificates_;
};

// Has to be called while the connection is closed, because the setters throw on a connected one.
// The numeric address keeps name lookup out of the test.
void pointAtFake(DbConnection &connection, const FakeClearTextServer &fake, const TransportSecurity &security)
{
    connection.setHostName(QStringLiteral("127.0.0.1"));
    connection.setPort(fake.port());
    connection.setDatabase(QStringLiteral("firma_x"));
    connection.setUser(QString::fromLatin1(kUser));
    connection.setPassword(QString::fromLatin1(kPassword));
    connection.setTransportSecurity(security);
    connection.setTimeouts(5, 5, 5);
}

// Each case must fail with the expected refusal, and the fake must have seen exactly one
// unencrypted connection without the password in it.
TEST_F(ClearTextLoginTest, WithoutEncryptionThePasswordIsNeverSent)
{
    struct Case {
        const char *what;
        FakeClearTextServer::Options options;
        SslMode mode;
        const char *error;
    };
    // The cases vary when the request comes (greeting or later switch), whether TLS was available,
    // and which method is named. Methods other than plain clear text get the second message, even
    // though they too run unencrypted here.
    const Case cases[] = {
        {"clear text asked in the greeting", {}, SslMode::Preferred, kRefusedOnPlain},
        {"clear text asked by a switch", {.switchToClearText = true}, SslMode::Preferred, kRefusedOnPlain},
        {"TLS offered and turned down", {.tls = tls()}, SslMode::Disabled, kRefusedOnPlain},
        {"TLS offered, turned down, then a switch",
         {.switchToClearText = true, .tls = tls()},
         SslMode::Disabled,
         kRefusedOnPlain},
        {"dialog in the greeting", {.authPlugin = "dialog"}, SslMode::Preferred, kMethodNotAllowed},
        {"sha256_password in the greeting",
         {.authPlugin = "sha256_password"},
         SslMode::Preferred,
         kMethodNotAllowed},
        // The client goes on without TLS where none is offered, and the login fails before the
        // mode is checked.
        {"TLS required, none offered", {}, SslMode::Required, kRefusedOnPlain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeClearTextServer fake(c.options);
        DbConnection connection;
        pointAtFake(connection, fake, {c.mode, {}});
        const QString message = errorOf([&] { connection.connect(); });
        EXPECT_THAT(message.toStdString(), HasSubstr(c.error));
        expectNoPassword(message, kPassword);
        EXPECT_FALSE(connection.connected());
        // Exactly one connection also proves that the client reached the fake and did not retry
        // after the refusal.
        EXPECT_EQ(fake.connections(), 1);
        EXPECT_EQ(fake.encryptedConnections(), 0);
        EXPECT_THAT(fake.received(), Not(HasSubstr(kPassword)));
    }
}

// The counterpart of the refusals: with the same requests under TLS the password must go out,
// otherwise a client that refuses everything would pass this suite.
TEST_F(ClearTextLoginTest, OverTlsThePasswordReachesTheServer)
{
    struct Case {
        const char *what;
        bool switchToClearText;
        SslMode mode;
    };
    const Case cases[] = {
        {"TLS preferred, clear text asked in the greeting", false, SslMode::Preferred},
        {"TLS preferred, clear text asked by a switch", true, SslMode::Preferred},
        {"TLS required, clear text asked in the greeting", false, SslMode::Required},
        {"TLS required, clear text asked by a switch", true, SslMode::Required},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeClearTextServer fake({.switchToClearText = c.switchToClearText, .tls = tls()});
        DbConnection connection;
        pointAtFake(connection, fake, {c.mode, {}});
        const QString message = errorOf([&] { connection.connect(); });
        // The fake's own verdict: the login got as far as the server's check of the password.
        EXPECT_THAT(message.toStdString(), HasSubstr("Access denied"));
        expectNoPassword(message, kPassword);
        EXPECT_FALSE(connection.connected());
        EXPECT_EQ(fake.encryptedConnections(), 1);
        // The terminating zero is part of the search: the 13 characters of the password and the
        // zero byte make 14 bytes that must appear in sequence. This shows that the password
        // arrived whole and unhashed.
        EXPECT_THAT(fake.received(), HasSubstr(std::string(kPassword) + '\0'));
    }
}

// One connection object goes through three logins: refused by the fake, rejected by a real server
// for a wrong password, and then accepted.
TEST_F(ClearTextLoginTest, AfterARefusalTheSameConnectionLogsInToARealServer)
{
    mvtest::MariaDbServer server;
    mvtest::seedDirectory(server);

    FakeClearTextServer fake;
    DbConnection connection;
    pointAtFake(connection, fake, {});
    EXPECT_THAT(errorOf([&] { connection.connect(); }).toStdString(), HasSubstr(kRefusedOnPlain));

    // A wrong password is told as what it is, not as the refusal before it.
    pointAt(connection, server, seed::kDirectoryDatabase, seed::kDirectoryUser, seed::kWrongPassword);
    const QString message = errorOf([&] { connection.connect(); });
    EXPECT_THAT(message.toStdString(), HasSubstr("Access denied for user"));
    // A leftover of the first error in the second message would show up here.
    EXPECT_THAT(message.toStdString(), Not(HasSubstr("clear text")));
    expectNoPassword(message, kPassword);

    // Sets the coordinates anew, password included, since the previous attempt used a wrong one.
    // The connection itself is made by query.open() below.
    pointAtDirectory(connection, server);
    DbQuery query(connection);
    query.setSQL(QStringLiteral("select nazev from firmy where ico = '27082440'"));
    query.open();
    EXPECT_TRUE(connection.connected());
    EXPECT_EQ(query.asText(0), QStringLiteral("Firma A"));
}

}   // namespace

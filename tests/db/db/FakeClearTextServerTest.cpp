/*
 * Logs in to a fake server with the MariaDB client library and checks both what the client reports
 * and which bytes reached the server. logIn makes one connection attempt and returns its result as
 * an Outcome; the tests compare that with the connection counts and received bytes the server
 * kept. The suite shares one set of certificates, which has to exist before a test asks for TLS
 * options.
 */
#include "FakeClearTextServer.h"
#include "TestCertificates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mysql.h>

#include <memory>
#include <stdexcept>
#include <string>

using mvtest::FakeClearTextServer;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

constexpr const char *kUser = "fake_user";
constexpr const char *kPassword = "Secret-Pw-123";

struct Outcome {
    bool connected;
    unsigned int error;
    std::string message;
};

// A login with the stock client library, over TLS when the server offers it and tls is set;
// restrictedTo, when given, lists the only authentication plugins the client may use.
Outcome logIn(const FakeClearTextServer &server, bool tls = false, const char *restrictedTo = nullptr)
{
    MYSQL *mysql = mysql_init(nullptr);
    unsigned int protocol = MYSQL_PROTOCOL_TCP;
    // In seconds, for the connect and for each read: a server that stalls fails the login instead
    // of hanging the test.
    unsigned int timeout = 5;
    my_bool clearText = 1;
    // The option is read through a my_bool pointer, so the bool is copied into a variable of that
    // type first.
    my_bool useTls = tls;
    mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(mysql, MYSQL_OPT_READ_TIMEOUT, &timeout);
    mysql_optionsv(mysql, MYSQL_ENABLE_CLEARTEXT_PLUGIN, &clearText);
    mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &useTls);
    if (restrictedTo)
        mysql_optionsv(mysql, MARIADB_OPT_RESTRICTED_AUTH, restrictedTo);
    const bool connected = mysql_real_connect(mysql, "127.0.0.1", kUser, kPassword, "firma_x",
                                              unsigned(server.port()), nullptr, 0);
    // mysql_error points into the handle, so the text is copied into the string before mysql_close
    // frees it.
    Outcome outcome{connected, mysql_errno(mysql), mysql_error(mysql)};
    mysql_close(mysql);
    return outcome;
}

// The certificate of the throw-away authority for the servers that offer TLS.
class FakeClearTextServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { certificates_ = std::make_unique<mvtest::TestCertificates>(); }
    static void TearDownTestSuite() { certificates_.reset(); }

    static FakeClearTextServer::Options::Tls tls()
    {
        return {certificates_->serverCertificate(), certificates_->serverKey()};
    }

    // Static, because the suite's set-up and tear-down run without a fixture object; each test
    // reads the same certificates.
    static inline std::unique_ptr<mvtest::TestCertificates> certificates_;
};

TEST_F(FakeClearTextServerTest, ClientAllowedClearTextSendsThePasswordAsItIs)
{
    struct Case {
        const char *what;
        FakeClearTextServer::Options options;
        bool clientTls;
        // With a switch this is still mysql_native_password, since the first answer goes out
        // before the server asks for the other plugin.
        const char *answeredWith;   // the plugin the client's first answer names
        bool encrypted;
    };
    const Case cases[] = {
        {"asked in the greeting", {}, false, "mysql_clear_password", false},
        {"asked by a switch after the greeting",
         {.switchToClearText = true},
         false,
         "mysql_native_password",
         false},
        {"TLS offered, the client stays plain", {.tls = tls()}, false, "mysql_clear_password", false},
        {"over TLS, asked in the greeting", {.tls = tls()}, true, "mysql_clear_password", true},
        {"over TLS, asked by a switch",
         {.switchToClearText = true, .tls = tls()},
         true,
         "mysql_native_password",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case, so its counts and received bytes belong to one login.
        FakeClearTextServer server(c.options);
        const Outcome outcome = logIn(server, c.clientTls);
        EXPECT_FALSE(outcome.connected);
        // Access denied is the server's own answer: the client went through the whole exchange,
        // and the fake turned it down although the password was sent.
        EXPECT_EQ(outcome.error, 1045u);
        EXPECT_THAT(outcome.message, HasSubstr("Access denied"));
        EXPECT_EQ(server.connections(), 1);
        EXPECT_EQ(server.encryptedConnections(), c.encrypted ? 1 : 0);
        // Over TLS: the SSL request as it came, then the rest as it was before encryption.
        const std::string received = server.received();
        // The explicit length keeps the zero bytes, at which a plain C string would end. The
        // header is a three-byte length, lowest byte first, and a sequence number: here 32 bytes,
        // packet 1. A full login carries the user name beyond those 32 bytes, so its length
        // differs.
        const std::string sslRequestHeader("\x20\0\0\x01", 4);
        if (c.encrypted) {
            EXPECT_THAT(received, StartsWith(sslRequestHeader));
        } else {
            EXPECT_THAT(received, Not(StartsWith(sslRequestHeader)));
        }
        // The user name travels with its terminating zero, so the match includes it.
        EXPECT_THAT(received, HasSubstr(std::string(kUser) + '\0'));
        EXPECT_THAT(received, HasSubstr(c.answeredWith));
        EXPECT_THAT(received, HasSubstr(kPassword));
    }
}

TEST_F(FakeClearTextServerTest, TlsNeedsACertificateAndItsKey)
{
    const std::filesystem::path certificate = certificates_->serverCertificate();
    const std::filesystem::path key = certificates_->serverKey();
    // A key that belongs to the authority's certificate, not to the server's, for the case where
    // the two do not fit together.
    const std::filesystem::path authorityKey = certificates_->authority().parent_path() / "ca.key";
    struct Case {
        const char *what;
        FakeClearTextServer::Options::Tls tls;
    };
    const Case cases[] = {
        {"no key", {certificate, {}}},
        {"no certificate", {{}, key}},
        {"certificate missing", {certificate.string() + ".missing", key}},
        {"key of another certificate", {certificate, authorityKey}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The constructor itself has to throw; no client connects in this test.
        EXPECT_THROW(FakeClearTextServer server({.tls = c.tls}), std::runtime_error);
    }
}

TEST_F(FakeClearTextServerTest, ClientHeldToHashedLoginsRefusesTheSwitchAndKeepsThePassword)
{
    FakeClearTextServer server({.switchToClearText = true});
    // The client may use the hashed plugin alone, so the server's request to switch to clear text
    // finds no plugin it is allowed to load.
    const Outcome outcome = logIn(server, false, "mysql_native_password");
    EXPECT_FALSE(outcome.connected);
    // Error 1045 would come from the server, which would mean that the client had answered the
    // switch.
    EXPECT_NE(outcome.error, 1045u) << "the client itself should have given up";
    EXPECT_EQ(server.connections(), 1);
    // The hashed answer to the greeting came; the password did not.
    EXPECT_THAT(server.received(), HasSubstr(std::string(kUser) + '\0'));
    EXPECT_THAT(server.received(), Not(HasSubstr(kPassword)));
}

}   // namespace

/*
 * Connects to real MariaDB servers under the different SslMode values and checks who is accepted,
 * whether the session is encrypted and what a refusal says. The servers and their certificates are
 * made once for the suite and shared by its tests, while each case uses a new DbConnection. Where
 * a login succeeds in the mode table, the cipher the server reports is compared with the one the
 * connection reports. The last test leaves the modes aside and cancels a wait on an encrypted
 * connection from another thread.
 */
#include "DbTestSupport.h"
#include "Fixture.h"
#include "TestCertificates.h"
#include "db/DbQuery.h"
#include "db/WaitControl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

using namespace dbtest;
using ::testing::HasSubstr;

namespace {

// Three directory servers: TLS with a certificate for the loopback names, TLS with a certificate
// for another host name, and plain TCP; one authority issued both certificates.
class TransportSecurityTest : public ::testing::Test {
protected:
    // The certificates come first, because the arguments of both TLS servers are taken from them.
    static void SetUpTestSuite()
    {
        certificates_ = std::make_unique<mvtest::TestCertificates>();
        tls_ = seeded(certificates_->loopbackServerArgs());
        otherHost_ = seeded(certificates_->otherHostServerArgs());
        plain_ = seeded({});
    }
    static void TearDownTestSuite()
    {
        tls_.reset();
        otherHost_.reset();
        plain_.reset();
        // Released last, after the servers that were started with arguments from it.
        certificates_.reset();
    }

    // Without arguments this gives the server that the tests use as plain TCP.
    static std::unique_ptr<mvtest::MariaDbServer> seeded(const std::vector<std::string> &args)
    {
        auto server = std::make_unique<mvtest::MariaDbServer>(args);
        mvtest::seedDirectory(*server);
        return server;
    }

    static inline std::unique_ptr<mvtest::TestCertificates> certificates_;
    static inline std::unique_ptr<mvtest::MariaDbServer> tls_;
    static inline std::unique_ptr<mvtest::MariaDbServer> otherHost_;
    static inline std::unique_ptr<mvtest::MariaDbServer> plain_;
};

// The cipher the server itself reports for the session, "" on plain TCP.
QString serverSideCipher(DbConnection &connection)
{
    // Asked through SQL, so the answer does not depend on what the connection's own cipher() says.
    DbQuery query(connection);
    query.setSQL(QStringLiteral(
        "select variable_value from information_schema.session_status where variable_name = 'Ssl_cipher'"));
    query.open();
    return query.asText(0);
}

TEST_F(TransportSecurityTest, EachModeConnectsOrRefusesAsItPromises)
{
    const QString authority = QString::fromStdString(certificates_->authority().string());
    const QString stranger = QString::fromStdString(certificates_->strangerAuthority().string());
    enum Server { Tls, OtherHost, Plain };
    // A row with an error text never reaches the check of encrypted, so its false there carries no
    // meaning. Rows are best read in pairs: OtherHost with the right authority passes VerifyCa but
    // fails VerifyIdentity, which shows that the host name alone made the difference.
    const struct Case {
        SslMode mode;
        Server server;
        QString caFile;
        const char *host;
        bool encrypted;   // when it connects
        const char *error;   // nullptr: it connects
    } cases[] = {
        {SslMode::Disabled, Tls, {}, "127.0.0.1", false, nullptr},
        {SslMode::Preferred, Tls, {}, "127.0.0.1", true, nullptr},
        {SslMode::Preferred, Plain, {}, "127.0.0.1", false, nullptr},
        {SslMode::Required, Tls, {}, "127.0.0.1", true, nullptr},
        {SslMode::Required, OtherHost, {}, "127.0.0.1", true, nullptr},
        {SslMode::Required,
         Plain,
         {},
         "127.0.0.1",
         false,
         "offers no encrypted connection (SslMode REQUIRED)"},
        {SslMode::VerifyCa, Tls, authority, "127.0.0.1", true, nullptr},
        {SslMode::VerifyCa, OtherHost, authority, "127.0.0.1", true, nullptr},   // the name is not checked
        {SslMode::VerifyCa, Tls, stranger, "127.0.0.1", false, "is not trusted"},
        {SslMode::VerifyCa, Tls, {}, "127.0.0.1", false, "is not trusted"},   // not in the system's store
        {SslMode::VerifyCa, Plain, authority, "127.0.0.1", false,
         "offers no encrypted connection (SslMode VERIFY_CA)"},
        {SslMode::VerifyCa, Tls, authority + QStringLiteral(".missing"), "127.0.0.1", false,
         "Cannot read the certificate authorities file"},
        {SslMode::VerifyIdentity, Tls, authority, "127.0.0.1", true, nullptr},
        {SslMode::VerifyIdentity, Tls, authority, "localhost", true, nullptr},
        {SslMode::VerifyIdentity, OtherHost, authority, "127.0.0.1", false,
         "is not issued for the host name \"127.0.0.1\""},
        {SslMode::VerifyIdentity, Tls, stranger, "localhost", false, "is not trusted"},
        {SslMode::VerifyIdentity, Plain, authority, "127.0.0.1", false,
         "offers no encrypted connection (SslMode VERIFY_IDENTITY)"},
    };
    for (const Case &c : cases) {
        const mvtest::MariaDbServer &server = c.server == Tls         ? *tls_
                                              : c.server == OtherHost ? *otherHost_
                                                                      : *plain_;
        // The server appears as its enum value, so "server 1" in a failure is OtherHost.
        SCOPED_TRACE(sslModeText(c.mode).toStdString() + " against server " + std::to_string(int(c.server)) +
                     " via " + c.host + " with CA " + c.caFile.toStdString());
        DbConnection connection;
        pointAtDirectory(connection, server, QString::fromLatin1(c.host));
        connection.setTransportSecurity({c.mode, c.caFile});
        if (c.error) {
            // Only the connect runs inside errorOf; a connect that succeeds here is recorded as a
            // test failure.
            const QString message = errorOf([&] { connection.connect(); });
            EXPECT_THAT(message.toStdString(), HasSubstr(c.error));
            expectNoPassword(message);
            EXPECT_FALSE(connection.connected());
            // The cipher checks below need a session, and opening a query would try to connect
            // again.
            continue;
        }
        // An AppError here is not caught, so it fails the test and the remaining cases do not run.
        connection.connect();
        const QString cipher = serverSideCipher(connection);
        EXPECT_EQ(!cipher.isEmpty(), c.encrypted);
        // Also holds for plain TCP, where both sides must give an empty text.
        EXPECT_EQ(connection.cipher(), cipher);
    }
}

TEST_F(TransportSecurityTest, WithoutAFileTheSystemsFolderOfAuthoritiesDecides)
{
    // The system's folder is where SSL_CERT_DIR points: here one that trusts our authority.
    const std::filesystem::path folder = certificates_->authority().parent_path() / "system";
    std::filesystem::create_directories(folder);
    // Overwriting keeps the copy from throwing when the file is already there.
    std::filesystem::copy_file(certificates_->authority(), folder / "test-ca.pem",
                               std::filesystem::copy_options::overwrite_existing);
    // OpenSSL finds an authority in a folder by a file name made from the hash of its subject, so
    // the copied file is not found until rehash has added that link. A failure returns here,
    // before the environment is changed.
    ASSERT_EQ(std::system(("openssl rehash '" + folder.string() + "'").c_str()), 0);
    // Applies to the whole process, so it must be set before the connects and taken back
    // afterwards.
    setenv("SSL_CERT_DIR", folder.c_str(), 1);
    for (const SslMode mode : {SslMode::VerifyCa, SslMode::VerifyIdentity}) {
        DbConnection connection;
        pointAtDirectory(connection, *tls_);
        // No file is named, which leaves the decision to the folder set above.
        connection.setTransportSecurity({mode, {}});
        EXPECT_NO_THROW(connection.connect()) << sslModeText(mode).toStdString();
        EXPECT_FALSE(connection.cipher().isEmpty());
    }
    // Left set, it would make the authority trusted in the VerifyCa case of the mode table that
    // names no file and expects a refusal.
    unsetenv("SSL_CERT_DIR");
}

// A connection made by one piece of work and taken up by the next on another thread: a cancel of
// the later piece ends a wait inside the TLS layer at once.
TEST_F(TransportSecurityTest, ACancelEndsTheWaitOfAConnectionTakenUpByALaterPiece)
{
    using namespace std::chrono_literals;
    DbConnection connection;
    pointAtDirectory(connection, *tls_);
    {
        // Gone at the end of this block, while the connection lives on, so the later wait has to
        // be ended through second.
        WaitControl first(WaitControl::Clock::now() + 10s);
        std::thread([&] {
            const WaitControl::Scope scope(first);
            connection.connect();
        }).join();
    }
    // Without TLS the wait below would not take place in the layer this test is about.
    ASSERT_FALSE(connection.cipher().isEmpty());

    WaitControl second(WaitControl::Clock::now() + 60s);
    QString error;
    std::thread later([&] {
        const WaitControl::Scope scope(second);
        // Called once second is the current work of this thread and before the query starts to
        // wait.
        connection.joinCurrentWork();
        DbQuery query(connection);
        query.setSQL(QStringLiteral("select sleep(20)"));
        // Caught inside the thread, since an exception leaving a thread's function ends the
        // process.
        error = errorOf([&] { query.open(); });
    });
    // Gives the other thread time to send the statement and start waiting, so that the cancel
    // meets a wait in progress.
    std::this_thread::sleep_for(300ms);
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    second.cancel();
    // Must come before error is read, because the other thread writes it without a lock.
    later.join();
    // In milliseconds. The statement sleeps for 20 s and second's deadline is 60 s away, so an end
    // within 2 s can be put down to neither of them.
    EXPECT_LT(sinceCancel.elapsed(), 2000);
    EXPECT_FALSE(error.isEmpty());
}

}   // namespace

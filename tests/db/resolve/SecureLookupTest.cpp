#include "LookupHarness.h"
#include "LoopbackProxy.h"
#include "SeedData.h"
#include "TestCertificates.h"
#include "core/AppError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The directory and Firma A on a TLS server, Firma B on a plain one; each reached through a
// recording proxy, as a listener on the network would see the lookups.
class SecureLookupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        certificates_ = std::make_unique<mvtest::TestCertificates>();
        fixture_ = std::make_unique<mvtest::Fixture>(false, certificates_->loopbackServerArgs(),
                                                     std::vector<std::string>{});
    }
    static void TearDownTestSuite()
    {
        fixture_.reset();
        certificates_.reset();
    }

    void SetUp() override
    {
        h = std::make_unique<LookupHarness>(*fixture_);
        directoryProxy = std::make_unique<mvtest::LoopbackProxy>(
            fixture_->directory().port(), mvtest::LoopbackProxy::Options{.record = true});
        secondProxy = std::make_unique<mvtest::LoopbackProxy>(fixture_->second().port(),
                                                              mvtest::LoopbackProxy::Options{.record = true});
        // The companies' rows lead through the proxies too.
        fixture_->directory().exec("UPDATE brinol.firmy SET port = '" +
                                   std::to_string(directoryProxy->port()) + "' WHERE ico = '" +
                                   seed::kCompanyA.ico + "'");
        fixture_->directory().exec("UPDATE brinol.firmy SET port = '" + std::to_string(secondProxy->port()) +
                                   "' WHERE ico = '" + seed::kCompanyB.ico + "'");
    }

    void configure(const seed::Company &company, const char *logOn)
    {
        h->configure(company.ico, QString::fromLatin1(logOn), true, directoryProxy->port());
    }

    static inline std::unique_ptr<mvtest::TestCertificates> certificates_;
    static inline std::unique_ptr<mvtest::Fixture> fixture_;
    std::unique_ptr<LookupHarness> h;
    std::unique_ptr<mvtest::LoopbackProxy> directoryProxy;
    std::unique_ptr<mvtest::LoopbackProxy> secondProxy;
};

TEST_F(SecureLookupTest, OnTlsNeitherPasswordsNorTheDocumentCrossTheWireReadably)
{
    const std::string number = seed::invoiceThisYear();
    const std::string label = "Faktura " + number + " - " + seed::kCompanyA.name;
    const std::string authority = certificates_->authority().string();
    const std::string verifying = "SslMode=VERIFY_IDENTITY\nSslCa=" + authority + "\n";
    const struct {
        const char *logOn;
        bool encrypted;
    } cases[] = {
        {"", true},   // the default takes the TLS the server offers
        {"SslMode=REQUIRED\n", true},
        {verifying.c_str(), true},
        {"SslMode=DISABLED\n", false},   // the contrast: the proxy does see a readable lookup
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.logOn);
        const std::size_t first = directoryProxy->connections().size();
        configure(seed::kCompanyA, c.logOn);
        h->lookups->invoice(QString::fromStdString(number), 1);
        ASSERT_TRUE(h->read("fa.pdf").contains(QByteArray::fromStdString(label)));
        const std::vector<mvtest::ConnectionRecord> records = directoryProxy->connections();
        ASSERT_EQ(records.size() - first, 2u);   // the directory, then the company
        std::string bytes;
        for (std::size_t i = first; i < records.size(); ++i)
            bytes += records[i].toServer + records[i].toClient;
        EXPECT_EQ(bytes.find(label) == std::string::npos, c.encrypted);
        // The company's password travels in the directory's answer.
        EXPECT_EQ(bytes.find(seed::kCompanyA.password) == std::string::npos, c.encrypted);
        // The logins prove the passwords without sending them, encrypted or not.
        EXPECT_EQ(bytes.find(seed::kDirectoryPassword), std::string::npos);
    }
}

TEST_F(SecureLookupTest, TheModeAppliesToTheCompanysConnectionToo)
{
    // Firma B's server offers no TLS: the default goes on in plain TCP, a stricter mode stops there
    // although the directory's connection was encrypted.
    const std::string number = seed::invoiceThisYear();
    configure(seed::kCompanyB, "");
    h->lookups->invoice(QString::fromStdString(number), 1);
    EXPECT_TRUE(h->read("fa.pdf").contains(QByteArray::fromStdString(seed::kCompanyB.name)));
    EXPECT_NE(secondProxy->allBytes().find(seed::kCompanyB.name), std::string::npos);

    configure(seed::kCompanyB, "SslMode=REQUIRED\n");
    try {
        h->lookups->invoice(QString::fromStdString(number), 1);
        ADD_FAILURE() << "no error for the plain company server";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("The database server localhost:%1 offers no encrypted connection "
                                 "(SslMode REQUIRED)")
                      .arg(secondProxy->port()));
    }
    EXPECT_FALSE(h->connection.connected());
}

}   // namespace

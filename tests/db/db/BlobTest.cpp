/*
 * Checks that DbQuery::streamBlob hands a stored document to a sink in chunks, byte for byte,
 * without a second copy in memory, and that a failing sink or a lost server leaves the objects
 * usable. The BlobTest cases share one fixture and read from company A, opening a row with
 * openDocument() and collecting its bytes in a Received or a lambda of their own. Expected
 * contents are generated again by the seed functions rather than kept in files. The server-loss
 * test stands apart because it kills its server.
 */
#include "DbTestSupport.h"
#include "Fixture.h"
#include "db/DbQuery.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace dbtest;

namespace {

// Firma A with the 50 MiB document as well.
class BlobTest : public ::testing::Test {
protected:
    // Built once for the whole suite, so a test here must leave the server running and its data
    // unchanged for the next one.
    static void SetUpTestSuite() { fixture_ = std::make_unique<mvtest::Fixture>(true); }
    static void TearDownTestSuite() { fixture_.reset(); }
    static mvtest::Fixture &fixture() { return *fixture_; }

    void SetUp() override { pointAtCompany(connection, fixture().directory(), seed::kCompanyA); }

    // Closes the query first so that one test can open several documents in turn. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void openDocument(DbQuery &query, const std::string &number)
    {
        query.close();
        query.setSQL(QStringLiteral("select obsah from doklady where cislodokladu = ?"));
        query.setParams({QString::fromStdString(number)});
        query.open();
        ASSERT_FALSE(query.isEmpty());
    }

    // A member, so it outlives the queries that the test bodies create on it as locals.
    DbConnection connection;

private:
    static inline std::unique_ptr<mvtest::Fixture> fixture_;
};

struct Received {
    std::string bytes;
    int calls = 0;
    std::size_t largestChunk = 0;

    // The sink refers to this object, which must stay in place and alive while the sink is in use.
    DbQuery::BlobSink sink()
    {
        return [this](const char *data, std::size_t size) {
            bytes.append(data, size);
            ++calls;
            largestChunk = std::max(largestChunk, size);
        };
    }
};

std::string expectedBlob(std::size_t size)
{
    std::string bytes(size, '\0');
    seed::bigBlobBytes(0, bytes.data(), size);
    return bytes;
}

// Peak resident memory of this process, in KiB, since the last resetPeakMemory().
long peakMemoryKiB()
{
    std::ifstream status("/proc/self/status");
    // From a line such as "VmHWM:    1234 kB" the label is cut off; stol skips the blanks and
    // stops at the unit, giving 1234.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Linux lowers the high-water mark to the current resident size on this write; otherwise a peak
// left by an earlier test would hide the growth measured here.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

TEST_F(BlobTest, SmallBlobsNullAndEmptyArriveAsStored)
{
    DbQuery query(connection);
    const std::string invoice = seed::invoiceThisYear();

    Received pdf;
    openDocument(query, invoice);
    EXPECT_FALSE(query.isNull("obsah"));
    query.streamBlob("obsah", pdf.sink());
    EXPECT_EQ(pdf.bytes.rfind("%PDF-1.4\n", 0), 0u);
    EXPECT_NE(pdf.bytes.find("(" + seed::pdfLabel("Faktura", invoice, seed::kCompanyA) + " "),
              std::string::npos);
    EXPECT_EQ(pdf.bytes.substr(pdf.bytes.size() - 6), "%%EOF\n");
    EXPECT_EQ(pdf.bytes.size(),
              std::stoul(fixture().directory().queryValue(
                  "select length(obsah) from firma_a.doklady where cislodokladu = '" + invoice + "'")));

    Received none;
    openDocument(query, seed::invoiceNullPdf());
    EXPECT_TRUE(query.isNull("obsah"));
    query.streamBlob("obsah", none.sink());
    openDocument(query, seed::invoiceEmptyPdf());
    EXPECT_FALSE(query.isNull("obsah"));
    query.streamBlob("obsah", none.sink());
    // Counts over both documents: NULL and empty differ in isNull(), yet neither calls the sink,
    // not even with a size of zero.
    EXPECT_EQ(none.calls, 0);

    // Several chunks, the last one short.
    Received medium;
    openDocument(query, seed::invoiceMediumBlob());
    query.streamBlob(0, medium.sink());
    // Division rounded up: 10 bytes in chunks of 4 would give (10 + 3) / 4 = 3 calls.
    EXPECT_EQ(medium.calls, int((seed::kMediumBlobSize + DbQuery::kBlobChunk - 1) / DbQuery::kBlobChunk));
    // Compared inside EXPECT_TRUE so that a mismatch does not print both blobs.
    EXPECT_TRUE(medium.bytes == expectedBlob(seed::kMediumBlobSize));
}

TEST_F(BlobTest, LargeBlobStreamsToAFileExactly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("fa.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    std::size_t largest = 0;

    DbQuery query(connection);
    openDocument(query, seed::invoiceBigBlob());
    query.streamBlob("obsah", [&](const char *data, std::size_t size) {
        largest = std::max(largest, size);
        ASSERT_EQ(file.write(data, qint64(size)), qint64(size));
    });
    query.close();
    file.close();
    // Equality shows both that no chunk exceeds the limit and that full chunks are really used.
    EXPECT_EQ(largest, DbQuery::kBlobChunk);

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_EQ(std::size_t(file.size()), seed::kBigBlobSize);
    std::vector<char> expected(1 << 20);
    // Compares 1 MiB at a time, generating the expected bytes from their offset, so the test never
    // holds the whole document itself.
    for (std::size_t offset = 0; offset < seed::kBigBlobSize; offset += expected.size()) {
        seed::bigBlobBytes(offset, expected.data(), expected.size());
        const QByteArray actual = file.read(qint64(expected.size()));
        ASSERT_TRUE(actual == QByteArray(expected.data(), qsizetype(expected.size())))
            << "at offset " << offset;
    }
}

TEST_F(BlobTest, LargeBlobStreamsInBoundedMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator distorts resident memory";
#endif
    DbQuery query(connection);
    std::size_t total = 0;
    resetPeakMemory();
    const long before = peakMemoryKiB();
    ASSERT_GT(before, 0);
    openDocument(query, seed::invoiceBigBlob());
    query.streamBlob("obsah", [&](const char *, std::size_t size) { total += size; });
    query.close();
    const long grown = peakMemoryKiB() - before;
    EXPECT_EQ(total, seed::kBigBlobSize);
    // The client library holds the one row it received (the protocol sends a row whole);
    // a second copy of the blob on our side would double the growth.
    const long blobKiB = long(seed::kBigBlobSize / 1024);
    // For 50 MiB the limit is 51200 + 12800 = 64000 KiB: room for one copy and some overhead,
    // while two copies would take 102400.
    EXPECT_LT(grown, blobKiB + blobKiB / 4) << "peak grew by " << grown << " KiB";
}

TEST_F(BlobTest, SinkThatThrowsAbortsTheTransferOnly)
{
    DbQuery query(connection);
    openDocument(query, seed::invoiceMediumBlob());
    int calls = 0;
    const QString message = errorOf([&] {
        query.streamBlob("obsah", [&](const char *, std::size_t) {
            // Throws on the second chunk, when the transfer is under way; the count checked below
            // shows that the sink is not called again afterwards.
            if (++calls == 2)
                throw AppError(QStringLiteral("Disk je plný"));
        });
    });
    EXPECT_EQ(message, QStringLiteral("Disk je plný"));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(query.isOpen());

    // The row is still current, and a new call delivers the blob from its first byte, not from
    // where the last one broke off.
    Received again;
    query.streamBlob("obsah", again.sink());
    EXPECT_EQ(again.bytes.size(), seed::kMediumBlobSize);
}

TEST(BlobServerLoss, ServerKilledDuringATransferGivesAnErrorAndTheConnectionRecovers)
{
    // A fixture of its own, since the suite's shared server must survive for the other tests.
    mvtest::Fixture fixture(true);
    DbConnection connection;
    pointAtCompany(connection, fixture.directory(), seed::kCompanyA);
    DbQuery query(connection);
    // A small row first; while we read it the server is stuck sending the 50 MiB one.
    query.setSQL(
        QStringLiteral("select obsah from doklady where cislodokladu in (?, ?) order by length(obsah)"));
    query.setParams(
        {QString::fromStdString(seed::invoiceThisYear()), QString::fromStdString(seed::invoiceBigBlob())});
    query.open();
    Received first;
    // The server dies while the first row is being handed over; that row has already arrived, so
    // its bytes must still come out whole.
    query.streamBlob("obsah", [&](const char *data, std::size_t size) {
        fixture.directory().kill();
        first.sink()(data, size);
    });
    EXPECT_EQ(first.bytes.rfind("%PDF-1.4", 0), 0u);

    // The loss may surface in next() or in streamBlob(), so both run inside errorOf().
    const QString message = errorOf([&] {
        while (query.next())
            query.streamBlob("obsah", [](const char *, std::size_t) {});
    });
    EXPECT_FALSE(message.isEmpty());
    expectNoPassword(message);

    connection.disconnect();
    EXPECT_FALSE(query.isOpen());
    pointAtCompany(connection, fixture.second(), seed::kCompanyB);
    // The SQL set earlier is kept and has two placeholders, so the one wanted number is given
    // twice.
    query.setParams(
        {QString::fromStdString(seed::invoiceThisYear()), QString::fromStdString(seed::invoiceThisYear())});
    query.open();
    Received fromB;
    query.streamBlob("obsah", fromB.sink());
    // Company B's label proves that the bytes come from the second server and are not left over
    // from the first.
    EXPECT_NE(fromB.bytes.find(seed::pdfLabel("Faktura", seed::invoiceThisYear(), seed::kCompanyB)),
              std::string::npos);
}

}   // namespace

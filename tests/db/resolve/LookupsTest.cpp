/*
 * Runs invoice, order and contract lookups against seeded servers and checks what they leave
 * behind: the file in the temporary folder, the recorded presentation call, the remembered number
 * and the tray entry's caption. The servers are shared by the suite, while SetUp gives each test a
 * new harness with its own folder and memory. Lookups go through run(), which returns when the
 * work has ended, so results can be checked on the next line. The cases range from found documents
 * and misses to NULL and empty blobs, a missing company and a file that cannot be created.
 */
#include "LookupHarness.h"
#include "SeedData.h"
#include "core/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class LookupsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture_ = std::make_unique<mvtest::Fixture>(); }
    static void TearDownTestSuite() { fixture_.reset(); }
    // The harness keeps a reference to the fixture, which outlives it: the fixture is released
    // after the suite's last test.
    void SetUp() override { h = std::make_unique<LookupHarness>(*fixture_); }

    static inline std::unique_ptr<mvtest::Fixture> fixture_;
    std::unique_ptr<LookupHarness> h;
};

enum class Kind { Invoice, Order, Contract };

// The whole content of an open file, from its start.
QByteArray readWhole(int fd)
{
    QByteArray content;
    char buffer[65536];
    // pread takes its offset from here and leaves the descriptor's own position alone, so the
    // result does not depend on where the writer stopped. Short reads are fine, as the offset
    // moves by what was read. An error ends the loop like the end of the file, with the bytes
    // gathered so far.
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n <= 0)
            return content;
        content.append(buffer, n);
        at += n;
    }
}

// Lets the case tables name a kind as data. The call blocks until the lookup has ended, and an
// error the lookup ends with is thrown from here.
void run(LookupHarness &h, Kind kind, const std::string &number, int mode)
{
    const QString n = QString::fromStdString(number);
    switch (kind) {
    case Kind::Invoice: h.lookups->invoice(n, mode); break;
    case Kind::Order: h.lookups->order(n, mode); break;
    case Kind::Contract: h.lookups->contract(n, mode); break;
    }
}

TEST_F(LookupsTest, FoundDocumentsAreWrittenAndHandedOnByTheDisplayMode)
{
    // The display mode decides between preview and opening: 1 previews and 0 opens for the three
    // kinds, while 2 previews invoices and contracts but opens orders. That is why kOrderType2
    // expects no preview under mode 2.
    const struct {
        Kind kind;
        std::string number;
        int mode;
        const char *file;
        bool preview;
        std::string shows;
    } cases[] = {
        {Kind::Invoice, seed::invoiceThisYear(), 1, "fa.pdf", true, "Faktura " + seed::invoiceThisYear()},
        {Kind::Invoice, seed::invoiceLastYear(), 0, "fa.pdf", false, "Faktura " + seed::invoiceLastYear()},
        {Kind::Invoice, seed::invoiceThisYear(), 2, "fa.pdf", true, "Faktura " + seed::invoiceThisYear()},
        // typ 3 wins over typ 1 under the same numbers
        {Kind::Order, seed::kOrderTwoTypes, 1, "obj.pdf", true, "Objednavka 1100000123 typ 3"},
        {Kind::Order, seed::kOrderType2, 0, "obj.pdf", false, "Objednavka 1200000456 typ 2"},
        {Kind::Order, seed::kOrderType2, 2, "obj.pdf", false, "Objednavka 1200000456 typ 2"},
        {Kind::Contract, seed::kContract, 1, "sml.pdf", true, std::string("Smlouva ") + seed::kContract},
        {Kind::Contract, seed::kContract, 0, "sml.pdf", false, std::string("Smlouva ") + seed::kContract},
        {Kind::Contract, seed::kContract, 2, "sml.pdf", true, std::string("Smlouva ") + seed::kContract},
    };
    // Even a umask that lets everybody read: the documents are the user's alone.
    const mode_t umaskBefore = ::umask(0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number + " mode " + std::to_string(c.mode));
        h->presentation.calls.clear();
        // Releases the file handed over by the previous case, so that a stale one can neither
        // satisfy the preview check nor break the check that opening hands over none.
        h->presentation.lastWritten.reset();
        run(*h, c.kind, c.number, c.mode);
        const QByteArray pdf = h->read(c.file);
        EXPECT_TRUE(pdf.startsWith("%PDF"));
        struct stat written {};
        ASSERT_EQ(::stat(QFile::encodeName(h->path(c.file)).constData(), &written), 0);
        // The mask 07777 drops the file type and keeps the permission and special bits. With a
        // umask of 0 nothing is taken away from the mode asked for, so 0600 must come from the
        // writer itself.
        EXPECT_EQ(written.st_mode & 07777, 0600u);
        EXPECT_TRUE(pdf.contains(QByteArray::fromStdString(c.shows + " - " + seed::kCompanyA.name)));
        const QString expected = c.preview ? QStringLiteral("preview ") + QLatin1String(c.file)
                                           : QStringLiteral("open ") + h->path(c.file);
        // Comparing the whole list also rules out a second call, such as a preview followed by
        // opening the file.
        EXPECT_EQ(h->presentation.calls, QStringList{expected});
        if (c.preview) {
            // The preview gets the written file itself: another file put in its place afterwards
            // changes nothing of what it reads.
            ASSERT_TRUE(h->presentation.lastWritten);
            const QString swapped = h->path(c.file) + QStringLiteral(".swap");
            QFile other(swapped);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.write("%PDF-1.4 swapped in\n");
            other.close();
            // QFile::rename does not overwrite an existing file, so the original has to go before
            // the other one can take its name.
            ASSERT_TRUE(QFile::remove(h->path(c.file)));
            ASSERT_TRUE(QFile::rename(swapped, h->path(c.file)));
            // The descriptor still refers to the removed file, whose content lives on while it is
            // open. Opening the path again would give the swapped text instead.
            EXPECT_EQ(readWhole(h->presentation.lastWritten->fd()), pdf);
        } else {
            EXPECT_FALSE(h->presentation.lastWritten);
        }
        EXPECT_EQ(h->memory.lastNumber(), QString::fromStdString(c.number));
        EXPECT_EQ(h->entries.last(), QStringLiteral("poslední: ") + QString::fromStdString(c.number));
        EXPECT_TRUE(h->entriesEnabled.last()) << "the tray entry stays disabled after a document shown";
        EXPECT_FALSE(h->connection.connected());
        EXPECT_EQ(h->firma, QString::fromLatin1(seed::kCompanyA.ico));
    }
    ::umask(umaskBefore);
}

TEST_F(LookupsTest, MissesRaiseTheAlertAndTheMissUpdate)
{
    const struct {
        Kind kind;
        std::string number;
        // The full text of the alert: it names the kind of document and repeats the number as it
        // was given, quotes and all.
        const char *alert;
    } cases[] = {
        {Kind::Invoice, "2000999999", "Náhled faktury 2000999999 nebyl nalezen!"},
        // the order's own number differs
        {Kind::Order, seed::kOrderMismatch, "Náhled objednávky 1100000777 nebyl nalezen!"},
        // no order types under these numbers
        {Kind::Order, seed::kOrderOtherType, "Náhled objednávky 1200000888 nebyl nalezen!"},
        {Kind::Order, seed::kOrderInvoiceType, "Náhled objednávky 1200000999 nebyl nalezen!"},
        // an invoice number is no order
        {Kind::Invoice, seed::kOrderTwoTypes, "Náhled faktury 1100000123 nebyl nalezen!"},
        {Kind::Contract, "99999999", "Náhled smlouvy 99999999 nebyl nalezen!"},
        // statement syntax in a number is only ever a value
        {Kind::Contract, "1' OR 1=1 -- x", "Náhled smlouvy 1' OR 1=1 -- x nebyl nalezen!"},
        {Kind::Invoice, "\"; select 1;", "Náhled faktury \"; select 1; nebyl nalezen!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        // A document shown before: the miss takes the entry from enabled to disabled.
        h->memory.shown(QStringLiteral("12345679"));
        ASSERT_TRUE(h->entriesEnabled.last());
        h->presentation.calls.clear();
        run(*h, c.kind, c.number, 1);
        EXPECT_EQ(h->presentation.calls, QStringList{QStringLiteral("alert ") + QString::fromUtf8(c.alert)});
        // A miss keeps the number asked for as the last input but empties the number of the last
        // document, which is why the caption ends at its colon.
        EXPECT_EQ(h->memory.lastInput(), QString::fromStdString(c.number));
        EXPECT_TRUE(h->memory.lastNumber().isEmpty());
        EXPECT_EQ(h->entries.last(), QStringLiteral("poslední:"));
        EXPECT_FALSE(h->entriesEnabled.last()) << "the tray entry stays enabled after a miss";
        EXPECT_FALSE(h->connection.connected());
    }
    // None of the cases finds a document, so a file here could only have been made by a miss.
    EXPECT_FALSE(QFile::exists(h->path("fa.pdf")));
    EXPECT_FALSE(QFile::exists(h->path("obj.pdf")));
    EXPECT_FALSE(QFile::exists(h->path("sml.pdf")));
}

TEST_F(LookupsTest, DocumentsWithoutPdfBytes)
{
    // NULL: no file at all, yet the presentation is asked and the number remembered.
    QFile old(h->path("fa.pdf"));
    // The old file is put there to show that a NULL document removes it. Without it, a lookup that
    // merely wrote nothing would pass as well, and the preview could show a stale document.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    run(*h, Kind::Invoice, seed::invoiceNullPdf(), 1);
    EXPECT_FALSE(QFile::exists(h->path("fa.pdf")));
    EXPECT_EQ(h->presentation.calls, QStringList{QStringLiteral("preview fa.pdf")});
    EXPECT_EQ(h->memory.lastNumber(), QString::fromStdString(seed::invoiceNullPdf()));

    run(*h, Kind::Contract, seed::kContractNullPdf, 0);
    EXPECT_FALSE(QFile::exists(h->path("sml.pdf")));
    // The path is handed over although no file lies there. The list was not cleared since the
    // invoice above, so the last call is the one to look at.
    EXPECT_EQ(h->presentation.calls.last(), QStringLiteral("open ") + h->path("sml.pdf"));

    // An empty blob is an empty file.
    run(*h, Kind::Invoice, seed::invoiceEmptyPdf(), 1);
    // Existence is checked separately because read() gives the same empty array for a missing
    // file; this is where an empty blob and NULL differ.
    ASSERT_TRUE(QFile::exists(h->path("fa.pdf")));
    EXPECT_EQ(QFileInfo(h->path("fa.pdf")).size(), 0);
}

TEST_F(LookupsTest, EachFetchRewritesOnlyItsOwnKindsFile)
{
    run(*h, Kind::Invoice, seed::invoiceThisYear(), 1);
    const QByteArray invoice = h->read("fa.pdf");
    run(*h, Kind::Invoice, seed::invoiceLastYear(), 1);
    // The two invoices differ in the number printed in them, so equal content would mean that the
    // second fetch did not replace the first.
    EXPECT_NE(h->read("fa.pdf"), invoice);
    const QByteArray lastYear = h->read("fa.pdf");
    run(*h, Kind::Contract, seed::kContract, 1);
    EXPECT_EQ(h->read("fa.pdf"), lastYear);
    // The count below comes to 3 with mirvaklon.INI, fa.pdf and sml.pdf; a leftover temporary file
    // would make it 4.
    EXPECT_TRUE(QFile::exists(h->path("sml.pdf")));
    // nothing temporary is left beside them
    EXPECT_EQ(QDir(h->folder()).entryList(QDir::Files).size(), 3)
        << QDir(h->folder()).entryList(QDir::Files).join(' ').toStdString();
}

TEST_F(LookupsTest, TwoLookupsAskTheDirectoryTwice)
{
    // Firma B lives on the second server, so the directory server serves only the routing.
    h->configure(seed::kCompanyB.ico);
    // The server's global count of executed prepared statements. Reading it must not execute one
    // itself, or the difference below would come out higher than the lookups account for.
    auto executed = [] {
        return std::stoi(
            fixture_->directory().queryValue("select variable_value from information_schema.global_status "
                                             "where variable_name = 'COM_STMT_EXECUTE'"));
    };
    const int before = executed();
    run(*h, Kind::Invoice, seed::invoiceThisYear(), 1);
    run(*h, Kind::Invoice, seed::invoiceThisYear(), 1);
    // One routing statement for each lookup. A route remembered from the first lookup would give
    // 1, and a changed settings file or directory row would then go unnoticed.
    EXPECT_EQ(executed() - before, 2);
    EXPECT_TRUE(h->read("fa.pdf").contains(QByteArray(seed::kCompanyB.name)));
}

TEST_F(LookupsTest, ACompanyMissingStopsTheLookupWithoutAlertOrMemoryChange)
{
    h->memory.shown(QStringLiteral("12345679"));
    h->memory.setLastInput(QStringLiteral("vstup"));
    // Taken after shown(), so that the tray report it causes is not blamed on the lookups.
    const qsizetype entries = h->entries.size();
    // A number the directory does not hold and an empty setting must take the same path.
    for (const char *company : {seed::kIcoNotInDirectory, ""}) {
        h->configure(company);
        run(*h, Kind::Invoice, seed::invoiceThisYear(), 1);
        run(*h, Kind::Order, seed::kOrderTwoTypes, 1);
        run(*h, Kind::Contract, seed::kContract, 1);
    }
    // Two companies times three kinds of lookup, with one opening each.
    EXPECT_EQ(h->missingOpened, 6);
    EXPECT_TRUE(h->presentation.calls.isEmpty());
    EXPECT_EQ(h->entries.size(), entries);
    EXPECT_EQ(h->memory.lastNumber(), QStringLiteral("12345679"));
    EXPECT_EQ(h->memory.lastInput(), QStringLiteral("vstup"));
    EXPECT_FALSE(QFile::exists(h->path("fa.pdf")));
}

// The path fa.pdf/inside makes fa.pdf a folder that is not empty, so a call that removes an empty
// folder would fail on it too.
TEST_F(LookupsTest, AFileThatCannotBeCreatedEndsTheActivation)
{
    // A folder in the document's place cannot be removed nor replaced by a file.
    ASSERT_TRUE(QDir(h->folder()).mkpath(QStringLiteral("fa.pdf/inside")));
    h->memory.shown(QStringLiteral("12345679"));
    try {
        run(*h, Kind::Invoice, seed::invoiceThisYear(), 1);
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        // Just the start is compared; it names the full path, and the reason that follows is left
        // open.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \"") + h->path("fa.pdf") +
                                           QStringLiteral("\". ")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(h->presentation.calls.isEmpty());
    EXPECT_EQ(h->memory.lastNumber(), QStringLiteral("12345679"));
    // QDir::Files skips the folder in the document's place, so the settings file alone is expected
    // and a leftover temporary file would show.
    EXPECT_EQ(QDir(h->folder()).entryList(QDir::Files), QStringList{QStringLiteral("mirvaklon.INI")});

    // The next activation works.
    run(*h, Kind::Order, seed::kOrderTwoTypes, 1);
    EXPECT_EQ(h->memory.lastNumber(), QString::fromLatin1(seed::kOrderTwoTypes));
}

}   // namespace

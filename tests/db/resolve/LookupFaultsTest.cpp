// Faults the lookups must survive: every one ends the activation with an error, leaves no
// broken document behind, and the next activation works.
#include "LookupHarness.h"
#include "SeedData.h"
#include "core/AppError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs fn and turns an AppError into its message, so a test can go on checking state after the
// failure. An empty string means that nothing was thrown; an exception of another type passes
// through to the test.
QString errorOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const AppError &e) {
        return e.message();
    }
    return {};
}

// Reads the process's peak resident memory, in KiB, or -1 when the line is absent. Being a
// high-water mark, it does not fall when memory is freed, so the difference of two readings shows
// how far the work between them pushed past the earlier peak.
long peakRssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Forwards one client connection to a server and calls onBytes with the running count of bytes
// that went from the server to the client.
class Proxy {
public:
    // The socket is listening before the thread starts, so once the constructor returns port() is
    // valid and a client can connect even if run() has not reached its poll yet.
    Proxy(int serverPort, std::function<void(std::size_t)> onBytes) : onBytes_(std::move(onBytes))
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(listen_, 4);
        // The bind left the port at 0, which makes the kernel pick a free one; getsockname reads
        // the choice back into the same structure.
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, serverPort] { run(serverPort); });
    }
    ~Proxy()
    {
        // The 50 ms poll timeouts in run() let an idle thread notice this flag. Joining before the
        // close keeps listen_ valid for as long as the thread may use it.
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    int port() const { return port_; }

private:
    void run(int serverPort)
    {
        pollfd l{listen_, POLLIN, 0};
        // A timeout gives 0 and another look at stop_. Going straight to accept would block there,
        // and the destructor's join with it, when no client ever connects.
        while (!stop_ && ::poll(&l, 1, 50) == 0) {
        }
        if (stop_)
            return;
        const int client = ::accept(listen_, nullptr, nullptr);
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(serverPort));
        ::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a);
        std::size_t fromServer = 0;
        char buf[65536];
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        while (!stop_) {
            if (::poll(fds, 2, 50) <= 0)
                continue;
            // Any event leads to a read, not just POLLIN: a hang-up or an error is reported in
            // revents too, and the read then gives 0 or -1, which ends the forwarding.
            if (fds[0].revents) {
                const ssize_t n = ::read(client, buf, sizeof buf);
                if (n <= 0 || ::write(server, buf, static_cast<size_t>(n)) != n)
                    break;
            }
            if (fds[1].revents) {
                const ssize_t n = ::read(server, buf, sizeof buf);
                if (n <= 0 || ::write(client, buf, static_cast<size_t>(n)) != n)
                    break;
                // Counted after the bytes were passed on, so onBytes_ runs when the client's
                // socket already has them. It runs on the proxy's thread, and forwarding waits
                // until it returns.
                fromServer += static_cast<std::size_t>(n);
                onBytes_(fromServer);
            }
        }
        ::close(server);
        ::close(client);
    }

    std::function<void(std::size_t)> onBytes_;
    int listen_ = -1;
    int port_ = 0;
    // Written by the destructor on the test's thread while run() reads it, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class LookupFaultsTest : public ::testing::Test {
protected:
    // The servers are started once for the suite. SetUp builds a new harness on them, so settings,
    // folder and remembered numbers do not carry over from one test to the next.
    static void SetUpTestSuite() { fixture_ = std::make_unique<mvtest::Fixture>(true); }
    static void TearDownTestSuite() { fixture_.reset(); }
    void SetUp() override { h = std::make_unique<LookupHarness>(*fixture_); }

    // Uses the same harness that has just met the fault, so anything left stuck there would show.
    // A contract is written to sml.pdf, which keeps the check for a missing fa.pdf meaningful in
    // the following case.
    void expectNextActivationWorks()
    {
        h->configure(seed::kCompanyA.ico);
        h->lookups->contract(QString::fromLatin1(seed::kContract), 1);
        EXPECT_EQ(h->memory.lastNumber(), QString::fromLatin1(seed::kContract));
    }

    static inline std::unique_ptr<mvtest::Fixture> fixture_;
    std::unique_ptr<LookupHarness> h;
};

TEST_F(LookupFaultsTest, CompanyDatabaseThatCannotBeReached)
{
    // The client library's own words; a refused connection ends with the system's error number,
    // which is left out.
    const struct {
        const char *ico;
        const char *what;
        QString message;
        bool wholeMessage;
    } cases[] = {
        {seed::kIcoDeadPort, "server down", QStringLiteral("Can't connect to server on '127.0.0.1' ("),
         false},
        {seed::kIcoWrongPassword, "credentials refused",
         QStringLiteral("Access denied for user 'android_a'@'127.0.0.1' (using password: YES)"), true},
        {seed::kIcoMissingDatabase, "no such database",
         QStringLiteral("Access denied for user 'android_a'@'127.0.0.1' to database 'firma_neni'"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        h->configure(c.ico);
        h->memory.shown(QStringLiteral("12345679"));
        // Counted after shown(), which reports to the tray entry itself; the comparison below then
        // covers the failed lookup alone.
        const qsizetype entries = h->entries.size();
        const QString message =
            errorOf([&] { h->lookups->invoice(QString::fromStdString(seed::invoiceThisYear()), 1); });
        if (c.wholeMessage)
            EXPECT_EQ(message, c.message);
        else
            EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
        EXPECT_EQ(h->entries.size(), entries) << "the tray entry changed";
        EXPECT_FALSE(QFile::exists(h->path("fa.pdf")));
        EXPECT_FALSE(message.contains(QString::fromLatin1(seed::kCompanyA.password)));
        EXPECT_FALSE(message.contains(QString::fromLatin1(seed::kWrongPassword)));
        EXPECT_TRUE(h->presentation.calls.isEmpty());
        EXPECT_EQ(h->memory.lastNumber(), QStringLiteral("12345679"));
        expectNextActivationWorks();
        // The successful activation recorded a preview. Without the clearing, the next case would
        // find it and fail its check for no calls.
        h->presentation.calls.clear();
    }
}

TEST_F(LookupFaultsTest, LargeDocumentArrivesExactlyWithoutACopyOfOurOwn)
{
    // The bound below is 75 * 1024 KiB = 75 MiB, halfway between 50 MiB for one copy of the row
    // and 100 MiB for two. AddressSanitizer adds memory of its own, so the bound is left out under
    // it.
    const long before = peakRssKiB();
    h->lookups->invoice(QString::fromStdString(seed::invoiceBigBlob()), 1);
    const long growth = peakRssKiB() - before;

    QFile f(h->path("fa.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_EQ(static_cast<std::size_t>(f.size()), seed::kBigBlobSize);
    // Allocated after growth was computed, so the comparison does not count towards it. The file
    // is checked in pieces of 1 MiB, 50 rounds for 50 MiB; memcmp takes a full piece each time, so
    // the blob's size has to be a multiple of that.
    std::vector<char> expected(1 << 20);
    for (std::size_t offset = 0; offset < seed::kBigBlobSize; offset += expected.size()) {
        const QByteArray got = f.read(static_cast<qint64>(expected.size()));
        seed::bigBlobBytes(offset, expected.data(), expected.size());
        ASSERT_EQ(0, std::memcmp(got.constData(), expected.data(), expected.size())) << "at " << offset;
    }
#if !defined(__SANITIZE_ADDRESS__)
    // The client library holds the row once (50 MiB); a second copy of ours would double it.
    EXPECT_LT(growth, 75 * 1024) << growth << " KiB";
#else
    (void)growth;
#endif
}

TEST_F(LookupFaultsTest, ServerKilledInTheMiddleOfTheTransferLeavesNoBrokenDocument)
{
    // A separate pair of servers: this one dies.
    mvtest::Fixture dying(true);
    // Set on the proxy's thread and read on the test's. It is declared before the proxy, as is the
    // fixture, because the callback uses both until the proxy's destructor has joined the thread.
    std::atomic<bool> killed{false};
    Proxy proxy(dying.directory().port(), [&](std::size_t bytes) {
        // Ten MiB is past the handshake and well inside the 50 MiB row. The callback comes again
        // with later reads, and exchange lets just the first one over the limit kill the server.
        if (bytes > 10u * 1024 * 1024 && !killed.exchange(true))
            dying.directory().kill();
    });
    // Only the company's port leads to the proxy. Routing asks the directory directly, so those
    // bytes are not counted, and the company connection then comes back to the same server through
    // the proxy.
    dying.directory().exec(
        "INSERT INTO brinol.firmy (ico, host, port, `database`, user_android, pass_android) "
        "VALUES ('11111111', '127.0.0.1', '" +
        std::to_string(proxy.port()) + "', 'firma_a', 'android_a', 'Heslo-A-5v')");
    LookupHarness local(dying);
    local.configure("11111111");
    // An earlier document has to be there beforehand, or the test could not tell a file left alone
    // from one removed or cut short.
    QFile old(local.path("fa.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("%PDF earlier document");
    old.close();

    const QString message =
        errorOf([&] { local.lookups->invoice(QString::fromStdString(seed::invoiceBigBlob()), 1); });
    // Shows that the limit was reached, so the error comes from the kill and not from something
    // earlier.
    EXPECT_TRUE(killed);
    EXPECT_EQ(message, QStringLiteral("Lost connection to server during query"));
    // The row arrives whole before anything is written: the earlier document stays as it was,
    // never a truncated one nor none at all, and nothing temporary is left.
    EXPECT_EQ(local.read("fa.pdf"), QByteArray("%PDF earlier document"));
    // The trailing dot in the filter leaves fa.pdf itself out and catches names that add a suffix
    // to it.
    EXPECT_EQ(QDir(local.folder()).entryList(QDir::Files).filter(QStringLiteral("fa.pdf.")), QStringList{});
    EXPECT_TRUE(local.presentation.calls.isEmpty());

    // The same program state goes on against a live directory.
    local.configure(seed::kCompanyB.ico, {}, true, fixture_->directory().port());
    local.lookups->order(QString::fromLatin1(seed::kOrderTwoTypes), 1);
    EXPECT_TRUE(local.read("obj.pdf").contains(QByteArray(seed::kCompanyB.name)));
}

TEST_F(LookupFaultsTest, ACompanyServerThatNeverAnswersGivesUpWithinTheBound)
{
    h->configure(seed::kCompanyB.ico);
    // The paused server's address still takes the connection but sends no greeting, so the client
    // waits in the handshake, as the expected message says. A refused connection would fail at
    // once and leave the timeout untested.
    fixture_->second().pause();
    QElapsedTimer timer;
    timer.start();
    const QString message =
        errorOf([&] { h->lookups->invoice(QString::fromStdString(seed::invoiceThisYear()), 1); });
    const qint64 elapsed = timer.elapsed();
    // Resumed before the checks: the suite shares this server, and the last lookup below needs it
    // to answer again.
    fixture_->second().resume();
    // The connect timeout ends it, well before the lookup's own deadline (20 s).
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("Lost connection to server at 'handshake: reading initial communication packet'")))
        << message.toStdString();
    // kConnectTimeout is in seconds and the timer in milliseconds. The lower bound gives 100 ms of
    // slack for timers that end slightly early, the upper one 5 s for a slow machine.
    EXPECT_GE(elapsed, DbConnection::kConnectTimeout * 1000 - 100);
    EXPECT_LT(elapsed, (DbConnection::kConnectTimeout + 5) * 1000);
    EXPECT_TRUE(h->presentation.calls.isEmpty());
    h->configure(seed::kCompanyB.ico);
    h->lookups->invoice(QString::fromStdString(seed::invoiceThisYear()), 1);
    EXPECT_EQ(h->memory.lastNumber(), QString::fromStdString(seed::invoiceThisYear()));
}

}   // namespace

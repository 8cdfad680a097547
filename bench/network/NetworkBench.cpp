// One invoice lookup over a slow link: the program's against BareLookup, our Connector/C-only
// yardstick, each through a LoopbackProxy in front of both servers (the directory's and the
// company's) that holds every connect and every read 25 ms, so a round trip takes 50 ms. On plain
// TCP (SslMode DISABLED, BareLookup::Tls::Off) and with TLS (PREFERRED against servers that offer
// TLS 1.3, BareLookup::Tls::Preferred). Each lookup's time is given in round trips, beside the
// proxy's count of the server's turns on each connection; the program's median is also held
// against the bare one's from the same run. All on loopback.
//   bench_network [--rounds N]
#include "BareLookup.h"
#include "Fixture.h"
#include "LoopbackProxy.h"
#include "ProgramLookup.h"
#include "ReportLine.h"
#include "Samples.h"
#include "SeedData.h"
#include "TestCertificates.h"

#include "core/AppError.h"
#include "db/TrustStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kDelay = 25ms;   // each way, and before a connection reaches its server
constexpr double kRoundTripMs = 2 * std::chrono::duration<double, std::milli>(kDelay).count();
// The company of the lookups: its database is on the second server, so each connection has a
// proxy of its own.
constexpr const seed::Company &kCompany = seed::kCompanyB;

// The server's turns a lookup cannot do with less, per connection: the greeting, the answer to
// the login, the one statement; TLS adds the server's half of the handshake.
constexpr int kFloorPlain = 3;
constexpr int kFloorTls = 4;

// The ServerHello's supported_versions extension naming TLS 1.3 (type 0x002b, two bytes long).
const std::string kTls13Chosen("\x00\x2b\x00\x02\x03\x04", 6);

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("<missing>");
}

// A program folder holding a settings file that points at the directory's proxy, the invoice
// switch on, preview mode, and the given transport security.
QString programFolder(const QTemporaryDir &dir, const char *name, int directoryPort, const char *sslMode)
{
    const QString folder = dir.filePath(QString::fromLatin1(name)) + QLatin1Char('/');
    QDir().mkpath(folder);
    QFile f(folder + QLatin1String("mirvaklon.INI"));
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the settings file");
    f.write(
        QStringLiteral("[LogOn]\nIP=127.0.0.1\nSQLport=%1\nUser=%2\nDatabase=%3\nPassword=%4\nSslMode=%5\n"
                       "[TForm4]\nEdit1_Text=%6\nCheckBox1_Checked=True\nRadioGroup2_ItemIndex=1\n")
            .arg(directoryPort)
            .arg(QString::fromLatin1(seed::kDirectoryUser), QString::fromLatin1(seed::kDirectoryDatabase),
                 QString::fromLatin1(seed::kDirectoryPassword), QString::fromLatin1(sslMode),
                 QString::fromLatin1(kCompany.ico))
            .toUtf8());
    return folder;
}

// The two proxies and what every lookup must have written.
struct Link {
    mvtest::LoopbackProxy &directory;
    mvtest::LoopbackProxy &company;
    std::string expected;   // the seeded invoice, as the company's server holds it
};

// One side (program or bare) on one transport: its lookup and what it measured.
struct Side {
    std::string name;
    bool tls;
    std::string file;   // where its lookup writes the invoice
    std::function<void()> lookup;
    Samples times;   // ms
    Samples directoryTurns;
    Samples companyTurns;
};

// The one connection a lookup made through a proxy.
mvtest::ConnectionRecord onlyConnection(const Side &side, const mvtest::LoopbackProxy &proxy,
                                        std::size_t before, const char *server)
{
    const std::vector<mvtest::ConnectionRecord> records = proxy.connections();
    if (records.size() != before + 1)
        throw std::runtime_error(side.name + " made " + std::to_string(records.size() - before) +
                                 " connections to the " + server + " instead of one");
    return records.back();
}

// Whether a connection's bytes show the transport the side was meant to use.
void checkTransport(const Side &side, const mvtest::ConnectionRecord &record, const char *server)
{
    const bool clearStatement = record.toServer.find("select ") != std::string::npos;
    const bool tls13 = record.toClient.find(kTls13Chosen) != std::string::npos;
    if (side.tls && (clearStatement || !tls13))
        throw std::runtime_error(side.name + ": the connection to the " + server + " is not TLS 1.3");
    if (!side.tls && !clearStatement)
        throw std::runtime_error(side.name + ": the connection to the " + server + " is not plain TCP");
}

// One lookup of a side through the proxies, checked; measured unless a warm-up.
void runOnce(Side &side, const Link &link, bool measured)
{
    std::remove(side.file.c_str());
    const std::size_t directoryBefore = link.directory.connections().size();
    const std::size_t companyBefore = link.company.connections().size();
    const Clock::time_point start = Clock::now();
    side.lookup();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The closes reach the servers a delay later: the next lookup meets servers at rest.
    std::this_thread::sleep_for(4 * kDelay);

    const mvtest::ConnectionRecord directory =
        onlyConnection(side, link.directory, directoryBefore, "directory");
    const mvtest::ConnectionRecord company =
        onlyConnection(side, link.company, companyBefore, "company's server");
    checkTransport(side, directory, "directory");
    checkTransport(side, company, "company's server");
    if (readFile(side.file) != link.expected)
        throw std::runtime_error(side.name + " wrote something else than the seeded invoice");
    if (measured) {
        side.times.add(ms);
        side.directoryTurns.add(directory.turns);
        side.companyTurns.add(company.turns);
    }
}

// "3" when every round counted the same, else "3-4" and the median.
std::string turnText(const Samples &turns)
{
    char text[48];
    const double low = turns.quantile(0);
    const double high = turns.quantile(1);
    if (low == high)
        std::snprintf(text, sizeof text, "%.0f", low);
    else
        std::snprintf(text, sizeof text, "%.0f-%.0f (median %.1f)", low, high, turns.median());
    return text;
}

void report(const char *name, const Side &program, const Side &bare, int floor, double target)
{
    const double programTrips = program.times.median() / kRoundTripMs;
    const double bareTrips = bare.times.median() / kRoundTripMs;
    char text[400];
    std::snprintf(text, sizeof text,
                  "%-26s mirvaklon %.2f round trips  baseline %.2f round trips  (medians of %zu and %zu)"
                  "  ratio %.2f  target mirvaklon at most %.1f round trips: %s",
                  name, programTrips, bareTrips, program.times.size(), bare.times.size(),
                  programTrips / bareTrips, target, programTrips <= target ? "met" : "MISSED");
    reportLine(text);
    std::snprintf(text, sizeof text,
                  "  server turns per connection (directory, company): mirvaklon %s, %s; baseline %s, %s;"
                  " the protocol's floor %d, %d",
                  turnText(program.directoryTurns).c_str(), turnText(program.companyTurns).c_str(),
                  turnText(bare.directoryTurns).c_str(), turnText(bare.companyTurns).c_str(), floor, floor);
    reportLine(text);
    std::snprintf(text, sizeof text,
                  "  times: mirvaklon %.1f ms (quartiles %.1f-%.1f), baseline %.1f ms (quartiles %.1f-%.1f)",
                  program.times.median(), program.times.quantile(0.25), program.times.quantile(0.75),
                  bare.times.median(), bare.times.quantile(0.25), bare.times.quantile(0.75));
    reportLine(text);
}

}   // namespace

int main(int argc, char **argv)
{
    // As the program at its start: a TLS connection that checks no certificate does not read the
    // system's whole bundle of authorities. Both sides run in this process, under the same
    // environment; before any thread starts.
    const char *before = std::getenv("SSL_CERT_FILE");
    const std::string bundleBefore = before ? before : "(unset)";
    preferLazyTrustStore();
    const char *after = std::getenv("SSL_CERT_FILE");
    const std::string bundleAfter = after ? after : "(unset)";
    const std::string trustStore =
        bundleAfter == bundleBefore
            ? "SSL_CERT_FILE=" + bundleBefore + " left as it was: every TLS connection loads what it names"
            : "SSL_CERT_FILE " + bundleBefore + " -> " + bundleAfter + " (preferLazyTrustStore)";

    int rounds = 9;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    try {
        // One pair of servers offering TLS; the plain lookups do not ask for it.
        const mvtest::TestCertificates certificates;
        mvtest::Fixture fixture(false, certificates.loopbackServerArgs());
        const mvtest::LoopbackProxy::Options slow{.delay = kDelay, .record = true};
        mvtest::LoopbackProxy directoryProxy(fixture.directory().port(), slow);
        mvtest::LoopbackProxy companyProxy(fixture.second().port(), slow);
        // The company's row names the proxy in front of its server; "127.0.0.1" rather than its
        // "localhost", which may be tried on ::1 first, where no proxy listens.
        fixture.directory().exec("UPDATE brinol.firmy SET host = '127.0.0.1', port = '" +
                                 std::to_string(companyProxy.port()) + "' WHERE ico = '" + kCompany.ico +
                                 "'");
        const std::string number = seed::invoiceThisYear();
        const Link link{directoryProxy, companyProxy,
                        fixture.second().queryValue(std::string("SELECT obsah FROM ") + kCompany.database +
                                                    ".doklady WHERE typ = 6 AND cislodokladu = '" + number +
                                                    "'")};
        if (link.expected.empty())
            throw std::runtime_error("the seeded invoice is missing");

        QTemporaryDir dir;
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        const QString plainFolder = programFolder(dir, "plain", directoryProxy.port(), "DISABLED");
        const QString tlsFolder = programFolder(dir, "tls", directoryProxy.port(), "PREFERRED");
        ProgramLookup programPlain(plainFolder + QLatin1String("mirvaklon.INI"), plainFolder);
        ProgramLookup programTls(tlsFolder + QLatin1String("mirvaklon.INI"), tlsFolder);
        const BareLookup::Server directory{"127.0.0.1", unsigned(directoryProxy.port()), seed::kDirectoryUser,
                                           seed::kDirectoryPassword, seed::kDirectoryDatabase};
        const BareLookup barePlain(directory, BareLookup::Tls::Off);
        const BareLookup bareTls(directory, BareLookup::Tls::Preferred);

        const QString qNumber = QString::fromStdString(number);
        auto program = [&qNumber](ProgramLookup &lookup, const char *name) {
            return [&lookup, &qNumber, name] {
                lookup.clearPresented();
                lookup.process(qNumber);
                if (lookup.presented() != QStringList{QStringLiteral("preview fa.pdf")})
                    throw std::runtime_error(std::string(name) + " presented: " +
                                             lookup.presented().join(QLatin1String("; ")).toStdString());
            };
        };
        auto bare = [&number](const BareLookup &lookup, const std::string &file) {
            return [&lookup, &number, file] { lookup.invoice(kCompany.ico, number, file); };
        };
        const std::string bareFile = dir.filePath(QStringLiteral("bare-fa.pdf")).toStdString();
        Side sides[] = {
            {"mirvaklon, plain TCP",
             false,
             (plainFolder + QLatin1String("fa.pdf")).toStdString(),
             program(programPlain, "mirvaklon, plain TCP"),
             {},
             {},
             {}},
            {"bare, plain TCP", false, bareFile, bare(barePlain, bareFile), {}, {}, {}},
            {"mirvaklon, TLS",
             true,
             (tlsFolder + QLatin1String("fa.pdf")).toStdString(),
             program(programTls, "mirvaklon, TLS"),
             {},
             {},
             {}},
            {"bare, TLS", true, bareFile, bare(bareTls, bareFile), {}, {}, {}},
        };
        constexpr int kSides = int(std::size(sides));

        reportLine(
            "load average " + loadAverage() + "; " + std::to_string(rounds) +
            " rounds of each; a round trip is 50 ms (25 ms each way, a connect reaches its server after 25 "
            "ms)");
        reportLine("trust store of the TLS connections (no certificate checked): " + trustStore);
        // Once each unmeasured: the client library and TLS are loaded, the servers' caches filled.
        for (Side &side : sides)
            runOnce(side, link, false);
        // Taking turns, each round starting with the next side.
        for (int round = 0; round < rounds; ++round)
            for (int turn = 0; turn < kSides; ++turn)
                runOnce(sides[(round + turn) % kSides], link, true);

        report("invoice lookup, plain TCP", sides[0], sides[1], kFloorPlain, 7.5);
        report("invoice lookup, TLS 1.3", sides[2], sides[3], kFloorTls, 9.5);
        reportLine("load average " + loadAverage());
        return 0;
    } catch (const AppError &e) {
        std::fprintf(stderr, "bench_network: %s\n", qPrintable(e.message()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_network: %s\n", e.what());
    }
    return 1;
}

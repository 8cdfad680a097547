// The partner search with 100,000 partners, against a seeded throw-away server:
//  - one refresh of the dialog (statement, fetch, filter, repaint) against a bare prepared-statement
//    fetch of the same rows with Connector/C, taking turns;
//  - the filter pass alone over the fetched rows;
//  - the resident memory with the list open against the idle figure and the rows' text size.
//   bench_partner [--rows N] [--rounds N]
#include "FindChild.h"
#include "FigureLine.h"
#include "MariaDbServer.h"
#include "Samples.h"

#include "core/ErrorBox.h"
#include "settings/SettingsStore.h"
#include "ui/PartnerFilter.h"
#include "ui/PartnerModel.h"
#include "ui/PartnerRows.h"
#include "ui/PartnerSearchDialog.h"

#include <mysql.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string>

using Clock = std::chrono::steady_clock;

namespace {

// Both the ico of the one firmy row and, through configure(), the company in the settings file;
// the two must agree for the dialog to find its database.
constexpr const char *kCompany = "27082440";
// seed() creates the directory's user with it and configure() writes it into the settings file.
constexpr const char *kDirectoryPassword = "Adresar-9p";
constexpr const char *kCompanyPassword = "Firma-P-4z";

double millisecondsSince(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Processor time of this process (all its threads: the dialog's work runs on one of its own) or
// of the calling thread: what the client side itself spends, whatever the server does.
double cpuMilliseconds(clockid_t clock)
{
    // The clock decides the scope: CLOCK_PROCESS_CPUTIME_ID adds up all threads,
    // CLOCK_THREAD_CPUTIME_ID counts only the caller. Only differences of two readings are used. 2
    // s and 500,000,000 ns come back as 2500 ms.
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Cuts off the six characters of "VmRSS:"; stol then skips the padding and stops at the unit.
// Gives -1 when no such line is found.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// The directory and one company with `rows` partners: Czech names, seats and towns, some NULLs.
void seed(mvtest::MariaDbServer &server, int rows)
{
    // Room for the whole table in the server's cache, as on a server in use.
    server.exec("SET GLOBAL innodb_buffer_pool_size = 134217728");
    const std::string port = std::to_string(server.port());
    server.exec(
        std::string("CREATE DATABASE brinol DEFAULT CHARACTER SET cp1250;"
                    "CREATE TABLE brinol.firmy (id INT AUTO_INCREMENT PRIMARY KEY, ico VARCHAR(12) NOT NULL,"
                    " host VARCHAR(100), port VARCHAR(10), `database` VARCHAR(64), user_android VARCHAR(64),"
                    " pass_android VARCHAR(64), KEY firmy_ico (ico)) DEFAULT CHARSET=cp1250;"
                    "INSERT INTO brinol.firmy (ico, host, port, `database`, user_android, pass_android)"
                    " VALUES ('") +
        kCompany + "', '127.0.0.1', '" + port + "', 'firma_p', 'android_p', '" + kCompanyPassword + "');" +
        "CREATE USER 'aujczrwpung'@'127.0.0.1' IDENTIFIED BY '" + kDirectoryPassword + "';" +
        "GRANT SELECT ON brinol.* TO 'aujczrwpung'@'127.0.0.1';" +
        "CREATE DATABASE firma_p DEFAULT CHARACTER SET cp1250;" +
        "CREATE USER 'android_p'@'127.0.0.1' IDENTIFIED BY '" + kCompanyPassword + "';" +
        "GRANT SELECT ON firma_p.* TO 'android_p'@'127.0.0.1';" +
        "CREATE TABLE firma_p.adresar (id INT AUTO_INCREMENT PRIMARY KEY, ico VARCHAR(12),"
        " nazevpodni VARCHAR(100), sidlo VARCHAR(100), psc VARCHAR(10), posta VARCHAR(60),"
        " KEY adresar_nazevpodni (nazevpodni)) DEFAULT CHARSET=cp1250;");
    // SET NAMES declares the literals as UTF-8, and the server converts them to the table's
    // cp1250. The rows come from MariaDB's sequence table seq_1_to_N, so the data are the same in
    // every run. For seq 97 the ico is 97 * 7919 = 768143, padded to 00768143; the name takes
    // entry 1 + 97 % 12 = 2 and form 1 + 8 % 6 = 3, giving "Dvořák v.o.s. 97"; psc is NULL, as 97
    // % 97 is 0. The number at the end keeps the names distinct.
    server.exec(
        "SET NAMES utf8mb4; USE firma_p; INSERT INTO adresar (ico, nazevpodni, sidlo, psc, posta) SELECT "
        "LPAD(seq * 7919 % 100000000, 8, '0'), "
        "CONCAT(ELT(1 + seq % 12, 'Novák', 'Dvořák', 'Černý', 'Šťastný', 'Žluťoučký kůň', 'Procházka',"
        " 'Kučera', 'Veselý', 'Horák', 'Němec', 'Marek', 'Pospíšil'), ' ',"
        " ELT(1 + (seq DIV 12) % 6, 's.r.o.', 'a.s.', 'v.o.s.', 'spol. s r.o.', 'družstvo', 'k.s.'), ' ', "
        "seq), "
        "CONCAT(ELT(1 + seq % 7, 'Dlouhá', 'Nová', 'Úpická', 'Náměstí Míru', 'Hlavní', 'Krátká',"
        " 'Třída Svobody'), ' ', 1 + seq % 250), "
        "IF(seq % 97 = 0, NULL, LPAD(10000 + seq % 89999, 5, '0')), "
        "ELT(1 + seq % 6, 'Praha 1', 'Brno', 'České Budějovice', 'Hradec Králové', 'Plzeň', 'Ústí nad "
        "Labem') "
        "FROM seq_1_to_" +
        std::to_string(rows));
}

// The same statement on a connection of its own, rows bound as the query layer binds them, and
// nothing done with them.
class BareFetch {
public:
    // Connects once, so that run() measures the statement and not the login. With cp1250 as the
    // connection's character set the texts arrive as one byte a character.
    explicit BareFetch(int port)
    {
        mysql_ = mysql_init(nullptr);
        unsigned int protocol = MYSQL_PROTOCOL_TCP;
        mysql_optionsv(mysql_, MYSQL_OPT_PROTOCOL, &protocol);
        mysql_optionsv(mysql_, MYSQL_SET_CHARSET_NAME, "cp1250");
        if (!mysql_real_connect(mysql_, "127.0.0.1", "android_p", kCompanyPassword, "firma_p", unsigned(port),
                                nullptr, 0))
            throw std::runtime_error(mysql_error(mysql_));
    }
    ~BareFetch() { mysql_close(mysql_); }

    // Prepares, executes, fetches and closes the statement anew on each call, so the preparing is
    // part of the baseline too. Returns the number of rows, which the caller compares with the
    // seeded count.
    long run()
    {
        const QByteArray sql = PartnerSearchDialog::kListSql.toLatin1();
        MYSQL_STMT *stmt = mysql_stmt_init(mysql_);
        if (mysql_stmt_prepare(stmt, sql.constData(), sql.size()) || mysql_stmt_execute(stmt))
            throw std::runtime_error(mysql_stmt_error(stmt));
        // Room for two text columns. The widest text column of adresar has 100 characters, 100
        // bytes in cp1250, so 256 bytes hold any of them.
        std::array<std::array<char, 256>, 2> text{};
        std::array<unsigned long, 2> length{};
        std::array<my_bool, 2> isNull{};
        std::array<my_bool, 2> truncated{};
        std::array<MYSQL_BIND, 2> bind{};
        // The binds only point into the arrays above, which therefore have to stay in place until
        // the last fetch.
        for (std::size_t i = 0; i < 2; ++i) {
            bind[i].buffer_type = MYSQL_TYPE_STRING;
            bind[i].buffer = text[i].data();
            bind[i].buffer_length = text[i].size();
            bind[i].length = &length[i];
            bind[i].is_null = &isNull[i];
            bind[i].error = &truncated[i];
        }
        long rows = 0;
        // store_result brings the whole result to the client at once; the fetches below then read
        // from local memory.
        if (mysql_stmt_bind_result(stmt, bind.data()) || mysql_stmt_store_result(stmt))
            throw std::runtime_error(mysql_stmt_error(stmt));
        // A truncated row is still a row and is counted. Any other code ends the loop, the end of
        // the data as well as an error, so a broken fetch shows up as a short count.
        for (int rc = mysql_stmt_fetch(stmt); rc == 0 || rc == MYSQL_DATA_TRUNCATED;
             rc = mysql_stmt_fetch(stmt))
            ++rows;
        mysql_stmt_close(stmt);
        return rows;
    }

private:
    MYSQL *mysql_ = nullptr;
};

// Flushed line by line, so figures appear as they are measured even when the output goes to a pipe
// or a file.
void line(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

}   // namespace

// The order of the steps matters: memory is read idle, after an empty showing and with the list
// open, before the timed rounds and the copy of the rows can add to it. The timings follow, and
// the memory figures are printed last from the readings taken at the start.
int main(int argc, char **argv)
{
    int rows = 100000;
    int rounds = 15;
    // Options come in pairs of name and value; an unknown pair is skipped, and so is a last name
    // without a value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rows"))
            rows = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
    }
    // Has to come before the QApplication, which picks its platform plugin while it is
    // constructed.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The dialog is the only window and is shown more than once; its closing must not ask the
    // application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    bool failed = false;
    // Errors are printed and remembered instead of waiting in a box for someone to click.
    // Installed before the dialog exists, so its first job is covered.
    ErrorBox::setPresenter([&failed](const QString &message) {
        std::printf("error: %s\n", qPrintable(message));
        failed = true;
    });

    // Declared before the dialog and the bare connection, hence destroyed after both: the server
    // outlives its clients.
    mvtest::MariaDbServer server;
    seed(server, rows);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("mirvaklon.INI"));
    // Rewrites the whole settings file; between the calls only the company changes.
    auto configure = [&](const char *company) {
        QFile f(ini);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QStringLiteral("[LogOn]\nIP=127.0.0.1\nSQLport=%1\nPassword=%2\n[TForm4]\nEdit1_Text=%3\n")
                    .arg(server.port())
                    .arg(QString::fromLatin1(kDirectoryPassword), QString::fromLatin1(company))
                    .toUtf8());
    };

    // The store gets a way to ask for the path, not the contents: the file does not exist until
    // configure() first runs below.
    SettingsStore storage([ini] { return ini; }, QStringLiteral("TForm1"));
    QString hlico;
    PartnerSearchDialog dialog(storage, hlico);

    // Idle: the program with its dialog created and never shown; then once more after a showing
    // with an empty list (a company missing in the directory), which sets up the window and fonts.
    QCoreApplication::processEvents();
    const long idleKiB = residentKiB();
    configure("12345679");
    dialog.show();
    // Waits for the job of this showing; the events processed next let the window paint before
    // memory is read.
    dialog.jobs().waitUntilDone();
    QCoreApplication::processEvents();
    child<QPushButton>(&dialog, "Button2")->click();
    QCoreApplication::processEvents();
    const long shownIdleKiB = residentKiB();

    // The list open, fetched and painted once.
    configure(kCompany);
    dialog.show();
    dialog.jobs().waitUntilDone();
    QCoreApplication::processEvents();
    // Read before the checks and sums below, so that they cannot add to the figure.
    const long openKiB = residentKiB();
    const int listed = child<PartnerModel>(&dialog, "DataSource1")->rowCount();
    // A list that is short or came with an error would make every later figure meaningless, so the
    // run ends here.
    if (failed || listed != rows) {
        std::printf("the list holds %d rows, not %d\n", listed, rows);
        return 1;
    }
    long rawUtf16 = 0;
    long rawCp1250 = 0;
    for (int row = 0; row < listed; ++row) {
        // Counts UTF-16 units, and the seeded texts need one unit a character. "00768143" with
        // "Dvořák v.o.s. 97" is 8 + 16 = 24 characters: 48 bytes in UTF-16, 24 in cp1250.
        const qsizetype characters = child<PartnerModel>(&dialog, "DataSource1")->ico(row).size() +
                                     child<PartnerModel>(&dialog, "DataSource1")->nazev(row).size();
        rawUtf16 += long(characters) * 2;
        rawCp1250 += long(characters);   // one byte a character in the connection's character set
    }

    // Refresh against the bare fetch, taking turns and alternating which goes first.
    BareFetch bare(server.port());
    Samples refresh;
    Samples baseline;
    Samples refreshCpu;
    Samples refreshInterfaceCpu;
    Samples baselineCpu;
    // The same phrase as the first of the filter passes below.
    child<QLineEdit>(&dialog, "Edit1")->setText(QStringLiteral("a"));
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // Round 0 runs the refresh and then the bare fetch, round 1 the bare fetch and then
            // the refresh, so neither side always profits from what the other left in the caches.
            if ((round + turn) % 2 == 0) {
                const auto start = Clock::now();
                const double cpu = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
                const double interfaceCpu = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
                // The refresh is timed to the painted list: the job is started and waited for,
                // then the viewport is repainted at once rather than when Qt gets to it.
                dialog.applyFilter();
                dialog.jobs().waitUntilDone();
                child<QTableView>(&dialog, "DBGrid1")->viewport()->repaint();
                QCoreApplication::processEvents();
                refresh.add(millisecondsSince(start));
                refreshCpu.add(cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpu);
                // The interface thread's part of the process time just added, not something on top
                // of it.
                refreshInterfaceCpu.add(cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - interfaceCpu);
            } else {
                const auto start = Clock::now();
                const double cpu = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
                // An incomplete fetch would flatter the baseline, so it ends the run instead of
                // being recorded.
                if (bare.run() != rows)
                    return 1;
                baseline.add(millisecondsSince(start));
                baselineCpu.add(cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpu);
            }
        }
    }

    // The filter pass alone, over the rows as the model holds them.
    PartnerRows fetched;
    // A copy outside the model, so the passes below time the filter without the model or the view.
    for (int row = 0; row < rows; ++row)
        fetched.append(child<PartnerModel>(&dialog, "DataSource1")->ico(row),
                       child<PartnerModel>(&dialog, "DataSource1")->nazev(row));
    fetched.squeeze();
    char text[256];
    line("");
    std::snprintf(text, sizeof text, "%d partners; their texts %.1f MB as UTF-16, %.1f MB in cp1250", rows,
                  rawUtf16 / 1e6, rawCp1250 / 1e6);
    line(text);
    line(FigureLine("refresh / bare fetch", "ms", 1).ratioAtMost(refresh, baseline, 1.3).c_str());
    // Each median is taken on its own, so the three figures need not come from the same round.
    std::snprintf(text, sizeof text,
                  "  of which this process's processor time: refresh %.1f ms (the interface thread's %.1f "
                  "ms), bare fetch %.1f ms",
                  refreshCpu.median(), refreshInterfaceCpu.median(), baselineCpu.median());
    line(text);
    double slowest = 0;
    // The phrases vary in length, case and diacritics. "xyz" and the town occur in no seeded
    // partner name.
    for (const char *phrase : {"a", "nov", "ŠŤASTNÝ", "nová ", "xyz", "Ústí nad Labem"}) {
        Samples pass;
        std::size_t hits = 0;
        for (int round = 0; round < rounds; ++round) {
            const auto start = Clock::now();
            // Converting the phrase from UTF-8 is inside the timed part. The input is the same
            // each round, so the last count stands for all.
            hits = PartnerFilter::listedRows(fetched, QString::fromUtf8(phrase)).size();
            pass.add(millisecondsSince(start));
        }
        // The target is held against the worst phrase's median, so a single slow pass does not
        // decide it.
        slowest = std::max(slowest, pass.median());
        std::snprintf(text, sizeof text, "  filter pass \"%s\": %zu listed, median %.1f ms", phrase, hits,
                      pass.median());
        line(text);
    }
    std::snprintf(text, sizeof text,
                  "filter pass alone              slowest median %.1f ms  target under 30 ms: %s", slowest,
                  slowest < 30 ? "met" : "MISSED");
    line(text);

    // Growth is in bytes and printed in decimal megabytes: 10,240 KiB more is 10,485,760 bytes,
    // shown as 10.5 MB. The verdict goes by the UTF-16 size alone: with 6 MB of texts, growth up
    // to 12 MB meets the target.
    auto memoryLine = [&](const char *name, long baseKiB) {
        const double growth = double(openKiB - baseKiB) * 1024.0;
        std::snprintf(text, sizeof text,
                      "%-30s %.1f MB over %.1f MB = %.2f x the texts in UTF-16 (%.2f x in cp1250)  target at "
                      "most 2: %s",
                      name, growth / 1e6, double(baseKiB) * 1024.0 / 1e6, growth / double(rawUtf16),
                      growth / double(rawCp1250), growth <= 2.0 * double(rawUtf16) ? "met" : "MISSED");
        line(text);
    };
    // Against the first base the growth includes the window and fonts set up by the first showing;
    // the second base already contains them, which leaves mainly the list itself.
    memoryLine("memory, list open vs idle", idleKiB);
    memoryLine("  vs idle after a showing", shownIdleKiB);
    // Measured on the copy built for the filter passes, which holds the same rows.
    std::snprintf(text, sizeof text, "  of which the model's rows %.1f MB", fetched.memoryBytes() / 1e6);
    line(text);
    child<QPushButton>(&dialog, "Button2")->click();
    // Also catches errors presented during the timed rounds, after the check of the list. A missed
    // target is only printed and leaves the exit code at 0.
    return failed ? 1 : 0;
}

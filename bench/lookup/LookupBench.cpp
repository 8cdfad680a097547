// The invoice lookup against BareLookup, our Connector/C-only yardstick, on the test servers
// (loopback only):
//  1. one invoice, from process() to "fa.pdf" written and the connection closed, taking turns with
//     the bare lookup in this process: the directory on one server and the company on another,
//     then both on one server; with DocumentLookups::invoice alone and the settings reads alone
//     beside them, to show where a difference comes from;
//  2. the 50 MiB invoice: time and peak memory, each lookup in a fresh process of its own
//     (bench_lookup_program, bench_lookup_bare), taking turns, so the peaks never mix; each
//     process looks up the small invoice first, unmeasured, as one that has run a while, so the
//     growth to the peak is what the 50 MiB lookup itself adds.
// Each figure is the program's median against the bare one's from the same run.
//   bench_lookup [--rounds N] [--big-rounds N]
#include "BareLookup.h"
#include "ChildProcess.h"
#include "ChildReport.h"
#include "CpuTime.h"
#include "FigureLine.h"
#include "Fixture.h"
#include "ProgramLookup.h"
#include "ReportLine.h"
#include "Samples.h"
#include "SeedData.h"

#include "core/AppError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// Wall and CPU time of one piece of work, in milliseconds, into two sets of samples.
void measure(const std::function<void()> &work, Samples &wall, Samples &cpu)
{
    const auto start = Clock::now();
    const double cpuStart = CpuTime::thread();
    work();
    cpu.add(CpuTime::thread() - cpuStart);
    wall.add(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder holding the settings file of one company, invoice switch on, preview mode.
QString programFolder(const QTemporaryDir &dir, const char *name, mvtest::Fixture &fixture, const char *ico)
{
    const QString folder = dir.filePath(QString::fromLatin1(name)) + QLatin1Char('/');
    QDir().mkpath(folder);
    QFile f(folder + QLatin1String("mirvaklon.INI"));
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the settings file");
    f.write(QStringLiteral("[LogOn]\nIP=127.0.0.1\nSQLport=%1\nPassword=%2\n"
                           "[TForm4]\nEdit1_Text=%3\nCheckBox1_Checked=True\nRadioGroup2_ItemIndex=1\n")
                .arg(fixture.directory().port())
                .arg(QString::fromLatin1(seed::kDirectoryPassword), QString::fromLatin1(ico))
                .toUtf8());
    return folder;
}

// One case of figure 1: rounds of the program's activation and the bare lookup, taking turns and
// alternating which goes first, after a few of each unmeasured.
void smallLookup(const char *name, ProgramLookup &program, const QString &programFile, const BareLookup &bare,
                 const char *ico, const std::string &bareFile, int rounds)
{
    const QString number = QString::fromStdString(seed::invoiceThisYear());
    auto runProgram = [&] {
        program.clearPresented();
        program.process(number);
        if (program.presented() != QStringList{QStringLiteral("preview fa.pdf")})
            throw std::runtime_error("the program presented: " +
                                     program.presented().join(QLatin1String("; ")).toStdString());
    };
    auto runBare = [&] {
        if (bare.invoice(ico, seed::invoiceThisYear(), bareFile) == 0)
            throw std::runtime_error("the bare lookup wrote nothing");
    };
    for (int i = 0; i < 10; ++i) {
        runProgram();
        runBare();
    }
    const QByteArray written = readAll(programFile);
    if (written.isEmpty() || written != readAll(QString::fromStdString(bareFile)))
        throw std::runtime_error("the program and the bare lookup wrote different files");

    // Also, in the same turns: the lookup without process() (only the routing reads the settings),
    // and the settings reads of one activation alone, to show what of the difference they make.
    auto runInvoice = [&] {
        program.clearPresented();
        program.invoice(number);
        if (program.presented() != QStringList{QStringLiteral("preview fa.pdf")})
            throw std::runtime_error("the lookup presented: " +
                                     program.presented().join(QLatin1String("; ")).toStdString());
    };
    Samples programTimes, bareTimes, invoiceTimes, readTimes;
    Samples programCpu, bareCpu, invoiceCpu, readCpu;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 4; ++turn) {
            switch ((round + turn) % 4) {
            case 0: measure(runProgram, programTimes, programCpu); break;
            case 1: measure(runBare, bareTimes, bareCpu); break;
            case 2: measure(runInvoice, invoiceTimes, invoiceCpu); break;
            default: measure([&] { program.settingsReads(); }, readTimes, readCpu);
            }
        }
    }
    reportLine(FigureLine(name, "ms", 2).ratioAtMost(programTimes, bareTimes, 1.15));
    char text[200];
    std::snprintf(text, sizeof text,
                  "  quartiles: mirvaklon %.2f-%.2f ms, bare %.2f-%.2f ms; PDF of %lld bytes",
                  programTimes.quantile(0.25), programTimes.quantile(0.75), bareTimes.quantile(0.25),
                  bareTimes.quantile(0.75), static_cast<long long>(written.size()));
    reportLine(text);
    std::snprintf(text, sizeof text,
                  "  DocumentLookups::invoice alone %.2f ms (%.2f x bare); an activation's settings reads"
                  " (twelve keys, two readings of the file) alone %.3f ms",
                  invoiceTimes.median(), invoiceTimes.median() / bareTimes.median(), readTimes.median());
    reportLine(text);
    std::snprintf(
        text, sizeof text,
        "  CPU time of this process: mirvaklon %.3f ms, bare %.3f ms (%.2f x); invoice alone %.3f ms;"
        " settings reads %.3f ms",
        programCpu.median(), bareCpu.median(), programCpu.median() / bareCpu.median(), invoiceCpu.median(),
        readCpu.median());
    reportLine(text);
}

ChildReport runChild(const std::vector<std::string> &argv)
{
    ChildProcess child;
    ChildProcess::Options options;
    options.pipeOutput = true;
    options.quiet = false;   // its errors reach our standard error
    if (const std::string error = child.start(argv, options); !error.empty())
        throw std::runtime_error(error);
    const std::optional<std::string> out = child.readLine(180000);
    const std::optional<ChildReport> report = out ? ChildReport::parse(*out) : std::nullopt;
    if (!report)
        throw std::runtime_error(argv[0] + " reported nothing");
    return *report;
}

// The bytes of a file against the seeded 50 MiB blob.
bool holdsBigBlob(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> got(1 << 20);
    std::vector<char> want(got.size());
    std::size_t offset = 0;
    while (in.read(got.data(), std::streamsize(got.size())) || in.gcount() > 0) {
        const auto n = static_cast<std::size_t>(in.gcount());
        if (offset + n > seed::kBigBlobSize)
            return false;
        seed::bigBlobBytes(offset, want.data(), n);
        if (std::memcmp(got.data(), want.data(), n) != 0)
            return false;
        offset += n;
    }
    return offset == seed::kBigBlobSize;
}

void bigLookup(const QString &folder, const std::vector<std::string> &bareArgs, const std::string &bareFile,
               int rounds)
{
    const std::string programFile = (folder + QLatin1String("fa.pdf")).toStdString();
    const std::vector<std::string> programArgs = {
        MV_BENCH_LOOKUP_PROGRAM, (folder + QLatin1String("mirvaklon.INI")).toStdString(),
        folder.toStdString(), seed::invoiceBigBlob(), seed::invoiceThisYear()};
    // Once each unmeasured: the server's cache and the file system settle, and the files are checked.
    runChild(programArgs);
    runChild(bareArgs);
    if (!holdsBigBlob(programFile) || !holdsBigBlob(bareFile))
        throw std::runtime_error("a 50 MiB PDF was written wrong");

    Samples programTimes, bareTimes, programCpu, bareCpu, programPeaks, barePeaks, programBefore, bareBefore;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool program = (round + turn) % 2 == 0;
            const ChildReport r = runChild(program ? programArgs : bareArgs);
            if (r.bytes != seed::kBigBlobSize)
                throw std::runtime_error("a 50 MiB lookup wrote " + std::to_string(r.bytes) + " bytes");
            (program ? programTimes : bareTimes).add(r.milliseconds);
            (program ? programCpu : bareCpu).add(r.cpuMilliseconds);
            (program ? programPeaks : barePeaks).add(double(r.peakKiB) * 1024 / 1e6);
            (program ? programBefore : bareBefore).add(double(r.beforeKiB) * 1024 / 1e6);
        }
    }
    reportLine(FigureLine("50 MiB invoice: time", "ms", 0).ratioAtMost(programTimes, bareTimes, 1.1));
    char spread[160];
    std::snprintf(spread, sizeof spread,
                  "  quartiles: mirvaklon %.0f-%.0f ms, bare %.0f-%.0f ms; CPU time of the process: %.0f ms "
                  "and %.0f ms",
                  programTimes.quantile(0.25), programTimes.quantile(0.75), bareTimes.quantile(0.25),
                  bareTimes.quantile(0.75), programCpu.median(), bareCpu.median());
    reportLine(spread);
    reportLine(FigureLine("50 MiB invoice: peak memory", "MB", 1).ratioAtMost(programPeaks, barePeaks, 1.1));
    char text[240];
    std::snprintf(
        text, sizeof text,
        "  resident before it (after a small lookup): mirvaklon %.1f MB, bare %.1f MB; the 50 MiB lookup's"
        " growth to the peak %.1f MB and %.1f MB",
        programBefore.median(), bareBefore.median(), programPeaks.median() - programBefore.median(),
        barePeaks.median() - bareBefore.median());
    reportLine(text);
}

}   // namespace

int main(int argc, char **argv)
{
    int rounds = 300;
    int bigRounds = 15;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--big-rounds"))
            bigRounds = std::atoi(argv[i + 1]);
    }
    try {
        mvtest::Fixture fixture(true);
        // Room for the 50 MiB row in the server's cache, as on a server in use; with the
        // fixture's 8 MB the server would read it from disk at every lookup, on both sides alike.
        fixture.directory().exec("SET GLOBAL innodb_buffer_pool_size = 134217728");
        QTemporaryDir dir;
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        const std::string bareFile = dir.filePath(QStringLiteral("fa.pdf")).toStdString();
        const BareLookup bare({"127.0.0.1", unsigned(fixture.directory().port()), seed::kDirectoryUser,
                               seed::kDirectoryPassword, seed::kDirectoryDatabase});

        reportLine("load average " + loadAverage() + "; " + std::to_string(rounds) + " rounds of each, " +
                   std::to_string(bigRounds) + " processes of each for 50 MiB");
        const QString folderB = programFolder(dir, "b", fixture, seed::kCompanyB.ico);
        ProgramLookup programB(folderB + QLatin1String("mirvaklon.INI"), folderB);
        smallLookup("invoice lookup, two servers", programB, folderB + QLatin1String("fa.pdf"), bare,
                    seed::kCompanyB.ico, bareFile, rounds);
        const QString folderA = programFolder(dir, "a", fixture, seed::kCompanyA.ico);
        ProgramLookup programA(folderA + QLatin1String("mirvaklon.INI"), folderA);
        smallLookup("invoice lookup, one server", programA, folderA + QLatin1String("fa.pdf"), bare,
                    seed::kCompanyA.ico, bareFile, rounds);

        bigLookup(folderA,
                  {MV_BENCH_LOOKUP_BARE, "127.0.0.1", std::to_string(fixture.directory().port()),
                   seed::kDirectoryUser, seed::kDirectoryPassword, seed::kDirectoryDatabase,
                   seed::kCompanyA.ico, seed::invoiceBigBlob(), bareFile, seed::invoiceThisYear()},
                  bareFile, bigRounds);
        reportLine("load average " + loadAverage());
        return 0;
    } catch (const AppError &e) {
        std::fprintf(stderr, "bench_lookup: %s\n", qPrintable(e.message()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_lookup: %s\n", e.what());
    }
    return 1;
}

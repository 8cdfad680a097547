// One activation of the program's lookup path, in a process of its own, for the peak memory. With
// a warm-up number, that one is looked up first, unmeasured, as by a program that has run a while.
//   bench_lookup_program <settings-file> <program-folder/> <number> [<warm-up number>]
// Prints one ChildReport line; errors go to standard error with exit code 1.
#include "ChildReport.h"
#include "CpuTime.h"
#include "ProcessMemory.h"
#include "ProgramLookup.h"

#include "core/AppError.h"

#include <QFileInfo>

#include <chrono>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <settings-file> <program-folder/> <number> [<warm-up number>]\n",
                     argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    ProgramLookup lookup(QString::fromLocal8Bit(argv[1]), folder);
    try {
        if (argc == 5) {
            lookup.process(QString::fromLocal8Bit(argv[4]));
            lookup.clearPresented();
        }
        ChildReport report;
        report.beforeKiB = ProcessMemory::residentKiB();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuTime::process();
        lookup.process(QString::fromLocal8Bit(argv[3]));
        report.cpuMilliseconds = CpuTime::process() - cpuStart;
        report.milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        report.peakKiB = ProcessMemory::peakKiB();
        if (lookup.presented() != QStringList{QStringLiteral("preview fa.pdf")}) {
            std::fprintf(stderr, "bench_lookup_program: %s\n",
                         qPrintable(lookup.presented().join(QLatin1String("; "))));
            return 1;
        }
        report.bytes = static_cast<unsigned long long>(QFileInfo(folder + QLatin1String("fa.pdf")).size());
        std::printf("%s\n", report.line().c_str());
        return 0;
    } catch (const AppError &e) {
        std::fprintf(stderr, "bench_lookup_program: %s\n", qPrintable(e.message()));
        return 1;
    }
}

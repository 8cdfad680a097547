// One invoice lookup with Connector/C alone, in a process of its own, for the peak memory. With a
// warm-up number, that one is looked up first, unmeasured, as by a process that has run a while.
//   bench_lookup_bare <host> <port> <user> <password> <database> <ico> <number> <file> [<warm-up number>]
// Prints one ChildReport line; errors go to standard error with exit code 1.
#include "BareLookup.h"
#include "ChildReport.h"
#include "CpuTime.h"
#include "ProcessMemory.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char **argv)
{
    if (argc != 9 && argc != 10) {
        std::fprintf(
            stderr,
            "usage: %s <host> <port> <user> <password> <database> <ico> <number> <file> [<warm-up number>]\n",
            argv[0]);
        return 2;
    }
    const BareLookup lookup(
        {argv[1], unsigned(std::strtoul(argv[2], nullptr, 10)), argv[3], argv[4], argv[5]});
    try {
        if (argc == 10)
            lookup.invoice(argv[6], argv[9], argv[8]);
        ChildReport report;
        report.beforeKiB = ProcessMemory::residentKiB();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuTime::process();
        report.bytes = lookup.invoice(argv[6], argv[7], argv[8]);
        report.cpuMilliseconds = CpuTime::process() - cpuStart;
        report.milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        report.peakKiB = ProcessMemory::peakKiB();
        std::printf("%s\n", report.line().c_str());
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_lookup_bare: %s\n", e.what());
        return 1;
    }
}

/*
 * Reads the POSIX CPU clocks as milliseconds; the difference of two readings times the work
 * between.
 */
#include "CpuTime.h"

#include <ctime>

namespace {

double milliseconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    // 2 s and 500000 ns give 2000.5.
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}   // namespace

double CpuTime::thread()
{
    return milliseconds(CLOCK_THREAD_CPUTIME_ID);
}

double CpuTime::process()
{
    return milliseconds(CLOCK_PROCESS_CPUTIME_ID);
}

/*
 * Writes a report as one text line and reads it back, so both formats must change together.
 */
#include "ChildReport.h"

#include <cstdio>

std::string ChildReport::line() const
{
    char text[160];
    std::snprintf(text, sizeof text, "lookup ms %.3f cpu_ms %.3f before_kib %ld peak_kib %ld bytes %llu",
                  milliseconds, cpuMilliseconds, beforeKiB, peakKiB, bytes);
    return text;
}

std::optional<ChildReport> ChildReport::parse(const std::string &line)
{
    // Fewer than five numbers read gives nullopt; text after the fifth is ignored.
    ChildReport r;
    if (std::sscanf(line.c_str(), "lookup ms %lf cpu_ms %lf before_kib %ld peak_kib %ld bytes %llu",
                    &r.milliseconds, &r.cpuMilliseconds, &r.beforeKiB, &r.peakKiB, &r.bytes) != 5)
        return std::nullopt;
    return r;
}

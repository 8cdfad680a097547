/*
 * Prints report lines with a flush after each, and reads the first word of /proc/loadavg, which
 * stays empty if the file cannot be read.
 */
#include "ReportLine.h"

#include <cstdio>
#include <fstream>

void reportLine(const std::string &text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one;
}

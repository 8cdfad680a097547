#pragma once

#include <optional>
#include <string>

// What one lookup process reports on its standard output, in one line: the lookup's own time
// (and the CPU time the process spent in it), the process's resident memory just before it and its resident peak (since the process began)
// just after it, and the bytes written. Plain C++: the bare program uses it too.
struct ChildReport {
    double milliseconds = 0;
    double cpuMilliseconds = 0;
    long beforeKiB = 0;
    long peakKiB = 0;
    unsigned long long bytes = 0;

    std::string line() const;
    static std::optional<ChildReport> parse(const std::string &line);
};

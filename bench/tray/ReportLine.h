#pragma once

#include <string>

// A line of a benchmark's report, written out at once (a run is followed as it goes).
void reportLine(const std::string &text);

// The machine's load over the last minute, as /proc/loadavg gives it: printed beside figures
// measured on a shared machine.
std::string loadAverage();

/*
 * Scans /proc/self/status afresh on every call and returns the number after one key, or -1 when
 * the file or the key is missing.
 */
#include "ProcessMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long statusField(const char *key)
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    long value = -1;
    char line[256];
    const std::size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, status)) {
        // The colon check keeps a key from matching a longer field name that starts the same.
        if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
            value = std::strtol(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return value;
}

}   // namespace

long ProcessMemory::residentKiB()
{
    return statusField("VmRSS");
}

long ProcessMemory::peakKiB()
{
    return statusField("VmHWM");
}

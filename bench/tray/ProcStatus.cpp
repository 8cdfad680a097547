/*
 * Reads a process's figures from text files under /proc, opening them anew on each call, so the
 * results are snapshots and callers compare two of them. A file that cannot be opened or a key
 * that is not in it comes back as nullopt, never as zero; only the sum over the threads counts
 * such a field as 0.
 */
#include "ProcStatus.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The number after "key:" in a /proc status file.
std::optional<long> statusField(const std::filesystem::path &file, const std::string &key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The colon must follow the key directly, so a longer field name with the same beginning
        // does not match. stol skips the blanks and stops at the unit: "VmRSS:   5120 kB" gives
        // 5120.
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == ':')
            return std::stol(line.substr(key.size() + 1));
    }
    return std::nullopt;
}

}   // namespace

std::optional<long> ProcStatus::residentKiB() const
{
    return statusField("/proc/" + std::to_string(pid_) + "/status", "VmRSS");
}

std::optional<long> ProcStatus::contextSwitches() const
{
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid_) + "/task", error);
    if (error)
        return std::nullopt;
    long total = 0;
    for (const auto &task : tasks) {
        const auto voluntary = statusField(task.path() / "status", "voluntary_ctxt_switches");
        const auto involuntary = statusField(task.path() / "status", "nonvoluntary_ctxt_switches");
        total += voluntary.value_or(0) + involuntary.value_or(0);   // a thread may end meanwhile
    }
    return total;
}

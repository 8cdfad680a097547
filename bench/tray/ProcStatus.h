#pragma once

#include <optional>
#include <sys/types.h>

// What /proc tells about a running process.
class ProcStatus {
public:
    explicit ProcStatus(pid_t pid) : pid_(pid) {}

    // VmRSS in KiB.
    std::optional<long> residentKiB() const;
    // Voluntary and involuntary context switches of all its threads: each one is a wake-up or a
    // preemption, so an idle process without timers keeps this still.
    std::optional<long> contextSwitches() const;

private:
    pid_t pid_;
};

#pragma once

// The calling process's own memory, from /proc/self/status, in KiB; -1 when unreadable.
// Plain C++: the bare lookup program links it without Qt.
class ProcessMemory {
public:
    static long residentKiB();   // VmRSS
    static long peakKiB();   // VmHWM: the resident peak since the process started
};

#pragma once

// CPU time spent so far, in milliseconds: the client's own work, apart from waiting for the
// server. Plain C++: the bare lookup program links it without Qt.
class CpuTime {
public:
    static double thread();   // the calling thread
    static double process();   // all threads of the process
};

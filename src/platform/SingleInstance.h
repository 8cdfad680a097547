#pragma once

#include <string>

// One running instance per executable file and logon. The scope is the executable's canonical
// path without regard to letter case and the current logon; an instance that crashed leaves
// nothing that blocks the next start.
class SingleInstance {
public:
    // Enters this process; false when another instance of the same executable already runs in
    // this logon. The entry lasts until the object is destroyed or the process ends.
    bool acquire(const std::string &executablePath);
    ~SingleInstance();

private:
    int fd_ = -1;
};

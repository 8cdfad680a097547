#pragma once

#include <string>

// One running instance per executable file and logon. The scope is the executable's canonical
// path without regard to letter case and the current logon; an instance that crashed leaves
// nothing that blocks the next start. The logon is the user together with the kernel's login
// session (/proc/self/sessionid), else the desktop session (XDG_SESSION_ID), else the X display
// (DISPLAY without its screen number), so a forwarded or second display runs its own instance.
// The entry is a lock file in a folder only the user can write (the runtime folder, else
// /tmp/mirvaklon-<uid>, 0700); a lock file or folder another user owns is never obeyed.
class SingleInstance {
public:
    SingleInstance() = default;
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Enters this process; false when another instance of the same executable already runs in
    // this logon. The entry lasts until the object is destroyed or the process ends.
    // executablePath: the running executable ("/proc/self/exe" will do); links are resolved.
    // Needs no QCoreApplication, so it can run first thing in main().
    bool acquire(const std::string &executablePath);
    ~SingleInstance();

    // Where the instance of this scope takes commands from later starts (InstanceCommands): beside
    // the entry, in the same folder only the user can write. Known after acquire(), whatever it
    // answered; empty when there is no such folder.
    const std::string &channelPath() const { return channelPath_; }

private:
    int fd_ = -1;
    std::string channelPath_;
};

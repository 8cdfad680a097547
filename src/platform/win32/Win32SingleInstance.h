#pragma once

#include <windows.h>

#include <string>

// One running instance per executable file and logon: a mutex in the session's Local\ namespace,
// named from the executable's full path (lower-cased) and the logon, and beside it a small shared
// block with the first instance's application window. The kernel closes both handles when the
// process ends in any way, so a crashed instance leaves nothing behind. See README.md.
class Win32SingleInstance {
public:
    Win32SingleInstance() = default;
    ~Win32SingleInstance();
    Win32SingleInstance(const Win32SingleInstance &) = delete;
    Win32SingleInstance &operator=(const Win32SingleInstance &) = delete;

    // Enters this process under the executable's path as GetModuleFileNameW reports it; false
    // when another instance of it already runs in this logon. The entry lasts until the object
    // is destroyed or the process ends.
    bool acquire();
    // The same for another path (its letter case does not matter).
    bool acquire(const std::wstring &executablePath);

    // The first instance names its application window once it exists, so a later start can bring
    // it forward.
    void announceWindow(HWND window);
    // After acquire() returned false: brings the first instance's announced window to the
    // foreground, restoring it first when it is minimised. False when it has announced none.
    bool activateFirst();

    // The name the entry takes for a path: the same for paths that differ in letter case only.
    static std::wstring entryName(const std::wstring &executablePath);

private:
    HANDLE mutex_ = nullptr;
    HANDLE shared_ = nullptr;
    std::wstring name_;
};

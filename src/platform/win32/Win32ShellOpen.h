#pragma once

#include <windows.h>

#include <string>

// Opens a file with the application the system associates with it: the shell's "open" verb.
namespace Win32ShellOpen {

// No parameters, no working folder, the normal show state; owner is the window that owns any
// message the shell shows (may be null). True exactly when the shell's result is above 32.
bool open(const std::u16string &path, HWND owner = nullptr);

}   // namespace Win32ShellOpen

#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// What every helper program needs: its arguments as wide text, lines to the test on stdout, and
// the test's commands from stdin.
namespace HelperIo {

std::vector<std::wstring> arguments();   // without the program name
void say(const std::string &line);   // one line, flushed at once

// Reads stdin lines on a thread of its own and hands each to onLine (on that thread); at the end
// of stdin (the test closed it, or ended) posts WM_QUIT to the thread that called this.
void watchStdin(std::function<void(const std::string &line)> onLine);

// Runs the thread's message loop until WM_QUIT; returns its exit code.
int messageLoop();

}   // namespace HelperIo

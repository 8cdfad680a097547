#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A helper program started with pipes on stdin and stdout. The destructor closes its stdin (the
// helpers end then) and ends it by force if it has not ended a moment later.
class ChildProcess {
public:
    ChildProcess(const std::wstring &program, const std::vector<std::wstring> &args);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // The next line the program prints, without its line break; nothing when none came in time.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    void writeLine(const std::string &line);
    void closeInput();
    // The exit code; nothing when the program still runs after timeout.
    std::optional<DWORD> waitExit(std::chrono::milliseconds timeout);
    void kill();

private:
    PROCESS_INFORMATION process_{};
    HANDLE toChild_ = nullptr;
    HANDLE fromChild_ = nullptr;
    std::string pending_;
};

// A program built beside the running test (the helpers).
std::wstring besideTest(const std::wstring &fileName);
// A fresh, empty folder under the system's temporary folder.
std::wstring freshFolder(const std::wstring &name);

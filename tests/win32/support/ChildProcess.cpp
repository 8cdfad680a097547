/*
 * Runs a program with its stdin and stdout on two anonymous pipes and exchanges text lines with
 * it. Output gathers in pending_ and leaves it a line at a time, so bytes read past a line break
 * wait there for the next readLine. closeInput sets toChild_ to null, which lets the destructor
 * call it again after a test already has. The free functions at the end build paths, one beside
 * the running executable and one in the temporary folder.
 */
#include "support/ChildProcess.h"

#include <stdexcept>

namespace {

std::wstring quoted(const std::wstring &arg)
{
    // The quotes added below keep spaces within one argument; a quote inside the text would end it
    // early.
    if (arg.find(L'"') != std::wstring::npos)
        throw std::invalid_argument("helper arguments carry no quotes");
    return L"\"" + arg + L"\"";
}

}   // namespace

ChildProcess::ChildProcess(const std::wstring &program, const std::vector<std::wstring> &args)
{
    // TRUE makes all four pipe ends inheritable. Ours are taken back below, because a child
    // holding the write end of its own stdin would never see that input end.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childIn = nullptr;
    HANDLE childOut = nullptr;
    if (!CreatePipe(&childIn, &toChild_, &inherit, 0) || !CreatePipe(&fromChild_, &childOut, &inherit, 0))
        throw std::runtime_error("CreatePipe failed");
    // Our ends stay ours.
    SetHandleInformation(toChild_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromChild_, HANDLE_FLAG_INHERIT, 0);

    std::wstring commandLine = quoted(program);
    for (const auto &arg : args)
        commandLine += L" " + quoted(arg);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process_);
    // With our copy of childOut still open, the pipe would not break when the child ends, and
    // readLine would wait out its timeout.
    CloseHandle(childIn);
    CloseHandle(childOut);
    if (!started)
        throw std::runtime_error("cannot start a helper program");
}

ChildProcess::~ChildProcess()
{
    closeInput();
    if (!waitExit(std::chrono::seconds(3)))
        kill();
    if (fromChild_)
        CloseHandle(fromChild_);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const auto end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }
        // Peeking first keeps ReadFile from blocking on a silent child, which would defeat the
        // timeout.
        DWORD available = 0;
        if (!PeekNamedPipe(fromChild_, nullptr, 0, nullptr, &available, nullptr))
            return std::nullopt;   // the program ended and its output is read
        if (available > 0) {
            std::string chunk(available, '\0');
            DWORD got = 0;
            if (ReadFile(fromChild_, chunk.data(), available, &got, nullptr))
                pending_.append(chunk.data(), got);
            // Looks for a line break before the deadline is checked, so a line that has just
            // arrived is still returned.
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        Sleep(5);
    }
}

void ChildProcess::writeLine(const std::string &line)
{
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(toChild_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void ChildProcess::closeInput()
{
    if (toChild_) {
        CloseHandle(toChild_);
        toChild_ = nullptr;
    }
}

std::optional<DWORD> ChildProcess::waitExit(std::chrono::milliseconds timeout)
{
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

void ChildProcess::kill()
{
    TerminateProcess(process_.hProcess, 99);
    // TerminateProcess only starts the ending, so this waits up to five seconds for it to finish.
    WaitForSingleObject(process_.hProcess, 5000);
}

std::wstring besideTest(const std::wstring &fileName)
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    // Keeps the last separator: "C:\t\a.exe" becomes "C:\t\".
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder + fileName;
}

std::wstring freshFolder(const std::wstring &name)
{
    wchar_t temp[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    std::wstring folder =
        std::wstring(temp, n) + L"mirvaklon-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

/*
 * Connects a helper process to the test that started it: lines go out on standard output, and
 * lines from standard input reach a callback on a background thread. The end of the input stops
 * the message loop, so closing it ends the helper. watchStdin must be called on the thread that
 * runs messageLoop, because it posts the quit message to its caller.
 */
#include "helpers/HelperIo.h"

#include <shellapi.h>

#include <thread>

namespace HelperIo {

std::vector<std::wstring> arguments()
{
    int count = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> result;
    for (int i = 1; i < count; ++i)
        result.emplace_back(argv[i]);
    LocalFree(argv);
    return result;
}

void say(const std::string &line)
{
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
              nullptr);
}

void watchStdin(std::function<void(const std::string &)> onLine)
{
    const DWORD mainThread = GetCurrentThreadId();
    std::thread([mainThread, onLine = std::move(onLine)] {
        HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        std::string line;
        char c = 0;
        DWORD got = 0;
        // A closed pipe makes the read fail or return no bytes, and both end the loop.
        while (ReadFile(in, &c, 1, &got, nullptr) && got == 1) {
            if (c == '\n') {
                onLine(line);
                line.clear();
            } else if (c != '\r') {
                line += c;
            }
        }
        PostThreadMessageW(mainThread, WM_QUIT, 0, 0);
    }).detach();
}

int messageLoop()
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}   // namespace HelperIo

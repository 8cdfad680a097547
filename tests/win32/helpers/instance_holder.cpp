// Starts as the program does: the first instance of its executable path prints
// "first <window>" and keeps a minimised window until stdin ends (exit code 3); a later one
// brings that window forward, prints "second <activated 0|1>" and ends with code 0.
#include "helpers/HelperIo.h"
#include "platform/win32/Win32SingleInstance.h"

#include <cstdint>
#include <string>

int main()
{
    Win32SingleInstance instance;
    if (!instance.acquire()) {
        const bool activated = instance.activateFirst();
        HelperIo::say(std::string("second ") + (activated ? "1" : "0"));
        return 0;
    }
    HWND window = CreateWindowExW(0, L"STATIC", L"instance", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(window, SW_SHOWMINNOACTIVE);
    instance.announceWindow(window);
    HelperIo::say("first " + std::to_string(reinterpret_cast<std::uintptr_t>(window)));
    HelperIo::watchStdin([](const std::string &) {});
    HelperIo::messageLoop();
    return 3;
}

// The program in front with a focused control: edit_target <kind> <text> <selStart> <selEnd>
//   kind: single, multi (multi-line), password (single-line, hidden), button (no text field),
//         long (<text> is a count: that many units of lines "0123...67\r\n" in a multi-line field;
//         lines, because a single line that long takes the edit control many seconds to lay out).
// Prints "ready <window>" once its window is in front with the control focused. Commands on
// stdin: "hang <ms>" blocks the window's thread that long (the program stops answering).
#include "helpers/HelperIo.h"

#include <cstdint>
#include <string>

namespace {

constexpr UINT kHang = WM_APP + 1;

LRESULT CALLBACK frameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kHang) {
        Sleep(static_cast<DWORD>(wParam));
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}   // namespace

int main()
{
    const auto args = HelperIo::arguments();
    if (args.size() < 4)
        return 2;
    const std::wstring kind = args[0];
    std::wstring text = args[1];
    const int selStart = std::stoi(args[2]);
    const int selEnd = std::stoi(args[3]);
    if (kind == L"long") {
        const std::size_t count = std::stoul(text);
        text.clear();
        for (std::size_t i = 0; i < count; ++i)
            text += i % 60 == 58 ? L'\r' : i % 60 == 59 ? L'\n' : static_cast<wchar_t>(L'0' + i % 60 % 10);
    }

    WNDCLASSW wc{};
    wc.lpfnWndProc = frameProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"EditTargetFrame";
    RegisterClassW(&wc);
    HWND frame = CreateWindowExW(0, wc.lpszClassName, L"edit target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20,
                                 20, 400, 300, nullptr, nullptr, wc.hInstance, nullptr);

    HWND control = nullptr;
    if (kind == L"button") {
        control = CreateWindowExW(0, L"BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0,
                                  200, 30, frame, nullptr, wc.hInstance, nullptr);
    } else {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
        if (kind == L"multi" || kind == L"long")
            style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
        if (kind == L"password")
            style |= ES_PASSWORD;
        control =
            CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 380, 250, frame, nullptr, wc.hInstance, nullptr);
        SendMessageW(control, EM_SETLIMITTEXT, 0, 0);   // no limit: the long text goes in whole
        SetWindowTextW(control, text.c_str());
        SendMessageW(control, EM_SETSEL, static_cast<WPARAM>(selStart), static_cast<LPARAM>(selEnd));
    }
    SetForegroundWindow(frame);
    SetFocus(control);

    HelperIo::watchStdin([frame](const std::string &line) {
        if (line.rfind("hang ", 0) == 0)
            PostMessageW(frame, kHang, static_cast<WPARAM>(std::stoul(line.substr(5))), 0);
    });
    HelperIo::say("ready " + std::to_string(reinterpret_cast<std::uintptr_t>(frame)));
    return HelperIo::messageLoop();
}

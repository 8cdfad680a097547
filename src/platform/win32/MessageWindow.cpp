/*
 * Creates a hidden window and routes its messages to a handler held by the object. The windows
 * share one class, registered with DefWindowProcW; the constructor then stores the object's
 * pointer in the window and swaps in windowProc, which finds the object through it. Messages that
 * no handler takes get the default treatment.
 */
#include "platform/win32/MessageWindow.h"

#include "platform/PlatformError.h"
#include "platform/win32/SystemText.h"

namespace {

constexpr wchar_t kClassName[] = L"MirvaklonMessageWindow";

ATOM registerClass()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;   // replaced per window at WM_NCCREATE
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc);
}

}   // namespace

MessageWindow::MessageWindow()
{
    // The class lives as long as the process; registered once, on first use.
    static const ATOM atom = registerClass();
    if (!atom)
        throw PlatformError("Cannot register a window class: " + SystemText::errorMessage(GetLastError()));
    hwnd_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    if (!hwnd_)
        throw PlatformError("Cannot create a window: " + SystemText::errorMessage(GetLastError()));
    // The pointer goes in before the procedure, so windowProc finds it from its first message on.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MessageWindow::windowProc));
}

MessageWindow::~MessageWindow()
{
    // Cleared first: DestroyWindow sends WM_DESTROY to windowProc before it returns, and the
    // handler must not run for an object being destroyed.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
}

LRESULT CALLBACK MessageWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *self = reinterpret_cast<MessageWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && self->onMessage) {
        // A copy: the handler may destroy this window and its owner.
        const auto handler = self->onMessage;
        if (handler(message, wParam, lParam))
            return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

#pragma once

#include <windows.h>

#include <functional>

// A message-only window (parent HWND_MESSAGE): it receives posted and sent messages through the
// thread's message loop (Qt's on Windows) but is never shown, never enumerated as a top-level
// window and never takes part in broadcasts. The clipboard listener and the hot key need a window
// of their own to be told.
class MessageWindow {
public:
    MessageWindow();
    ~MessageWindow();
    MessageWindow(const MessageWindow &) = delete;
    MessageWindow &operator=(const MessageWindow &) = delete;

    HWND handle() const { return hwnd_; }

    // Called for every message the window receives; true when it handled it (the result is 0).
    // Nothing of the window is touched after it returns, so it may destroy the window's owner.
    std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)> onMessage;

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
};

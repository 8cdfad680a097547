#pragma once

#include "platform/HotKey.h"
#include "platform/win32/MessageWindow.h"

// One system-wide combination through RegisterHotKey on a message-only window; WM_HOTKEY calls
// onPressed. See README.md.
class Win32HotKeyBackend : public HotKeyBackend {
public:
    Win32HotKeyBackend();
    ~Win32HotKeyBackend() override;

    bool grab(std::uint16_t code) override;
    void ungrab() override;

    // The RegisterHotKey modifiers and key of a combination code; false for a code that names
    // no key a hot key can have (no key, or a virtual-key code above 255).
    static bool translate(std::uint16_t code, UINT &modifiers, UINT &virtualKey);

private:
    MessageWindow window_;
    bool registered_ = false;
};

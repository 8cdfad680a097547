#include "platform/win32/Win32HotKeyBackend.h"

namespace {

// Our one combination's id on our own window; application ids lie below 0xC000.
constexpr int kHotKeyId = 1;

constexpr std::uint16_t kShift = 0x2000;
constexpr std::uint16_t kCtrl = 0x4000;
constexpr std::uint16_t kAlt = 0x8000;
constexpr std::uint16_t kKeyBits = 0x1FFF;

}   // namespace

Win32HotKeyBackend::Win32HotKeyBackend()
{
    window_.onMessage = [this](UINT message, WPARAM wParam, LPARAM) {
        if (message != WM_HOTKEY || wParam != kHotKeyId)
            return false;
        if (registered_ && onPressed) {
            const auto handler = onPressed;   // the handler may destroy this backend
            handler();
        }
        return true;
    };
}

Win32HotKeyBackend::~Win32HotKeyBackend()
{
    ungrab();
}

bool Win32HotKeyBackend::translate(std::uint16_t code, UINT &modifiers, UINT &virtualKey)
{
    virtualKey = code & kKeyBits;
    if (virtualKey == 0 || virtualKey > 0xFF)
        return false;
    // The Windows key is never part of a combination. MOD_NOREPEAT: a held key is one press.
    modifiers = MOD_NOREPEAT;
    if (code & kShift)
        modifiers |= MOD_SHIFT;
    if (code & kCtrl)
        modifiers |= MOD_CONTROL;
    if (code & kAlt)
        modifiers |= MOD_ALT;
    return true;
}

bool Win32HotKeyBackend::grab(std::uint16_t code)
{
    ungrab();
    UINT modifiers = 0;
    UINT virtualKey = 0;
    if (!translate(code, modifiers, virtualKey))
        return false;
    // A combination another program holds is refused (ERROR_HOTKEY_ALREADY_REGISTERED); the
    // caller treats that as "not granted" and says nothing.
    registered_ = RegisterHotKey(window_.handle(), kHotKeyId, modifiers, virtualKey) != FALSE;
    return registered_;
}

void Win32HotKeyBackend::ungrab()
{
    if (!registered_)
        return;
    UnregisterHotKey(window_.handle(), kHotKeyId);
    registered_ = false;
}

std::unique_ptr<HotKeyBackend> createHotKeyBackend()
{
    return std::make_unique<Win32HotKeyBackend>();
}

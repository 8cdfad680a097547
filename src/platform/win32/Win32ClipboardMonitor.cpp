#include "platform/win32/Win32ClipboardMonitor.h"

#include "platform/PlatformError.h"
#include "platform/win32/SystemText.h"

namespace {

// Closes the clipboard on every way out, so a failure never leaves it locked for everyone.
struct OpenClipboardGuard {
    ~OpenClipboardGuard() { CloseClipboard(); }
};

}   // namespace

Win32ClipboardMonitor::Win32ClipboardMonitor()
{
    window_.onMessage = [this](UINT message, WPARAM, LPARAM) {
        if (message != WM_CLIPBOARDUPDATE)
            return false;
        // A notification posted before disable() may still be in the queue.
        if (enabled_ && onChange) {
            const auto handler = onChange;   // the handler may destroy this monitor
            handler();
        }
        return true;
    };
}

Win32ClipboardMonitor::~Win32ClipboardMonitor()
{
    disable();
}

void Win32ClipboardMonitor::enable()
{
    if (enabled_)
        return;
    if (!AddClipboardFormatListener(window_.handle()))
        throw PlatformError("Cannot watch the clipboard: " + SystemText::errorMessage(GetLastError()));
    enabled_ = true;
}

void Win32ClipboardMonitor::disable()
{
    if (!enabled_)
        return;
    RemoveClipboardFormatListener(window_.handle());
    enabled_ = false;
}

bool Win32ClipboardMonitor::hasText() const
{
    // CF_TEXT is offered whenever any text format is (the system converts between them).
    return IsClipboardFormatAvailable(CF_TEXT) != FALSE;
}

void Win32ClipboardMonitor::open() const
{
    // One attempt: another program holding the clipboard is reported, not waited for.
    if (!OpenClipboard(window_.handle()))
        throw PlatformError("Cannot open clipboard: " + SystemText::errorMessage(GetLastError()));
}

std::u16string Win32ClipboardMonitor::text() const
{
    open();
    OpenClipboardGuard guard;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data)
        return {};
    const auto *units = static_cast<const wchar_t *>(GlobalLock(data));
    if (!units)
        return {};
    // The text ends at its first zero, and never runs past the memory block.
    const std::size_t capacity = GlobalSize(data) / sizeof(wchar_t);
    std::size_t length = 0;
    while (length < capacity && units[length] != L'\0')
        ++length;
    std::wstring result(units, length);
    GlobalUnlock(data);
    return SystemText::toU16(result);
}

void Win32ClipboardMonitor::empty()
{
    open();
    OpenClipboardGuard guard;
    if (!EmptyClipboard())
        throw PlatformError("Cannot open clipboard: " + SystemText::errorMessage(GetLastError()));
}

std::unique_ptr<ClipboardMonitor> createClipboardMonitor()
{
    return std::make_unique<Win32ClipboardMonitor>();
}

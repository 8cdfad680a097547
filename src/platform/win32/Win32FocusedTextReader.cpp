#include "platform/win32/Win32FocusedTextReader.h"

#include "platform/win32/SystemText.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

// Capacity of the text request, terminating zero included: a longer text arrives cut.
constexpr std::size_t kTextCapacity = 65535;

using Clock = std::chrono::steady_clock;

// Our input state joined to the foreground thread's for as long as the object lives, so
// GetFocus answers for the program in front. Undone on every way out.
class InputAttachment {
public:
    InputAttachment(DWORD own, DWORD other) :
        own_(own), other_(other), attached_(other != 0 && other != own && AttachThreadInput(own, other, TRUE))
    {}
    ~InputAttachment()
    {
        if (attached_)
            AttachThreadInput(own_, other_, FALSE);
    }
    InputAttachment(const InputAttachment &) = delete;
    InputAttachment &operator=(const InputAttachment &) = delete;

private:
    DWORD own_;
    DWORD other_;
    bool attached_;
};

// Milliseconds left until deadline; 0 when it has passed.
UINT remaining(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<UINT>(left.count()) : 0;
}

// A message to a control that may belong to a program that does not answer: never longer than
// the time left, and at once when the system already considers that program hung.
bool ask(HWND control, UINT message, WPARAM wParam, LPARAM lParam, Clock::time_point deadline,
         DWORD_PTR &result)
{
    const UINT timeout = remaining(deadline);
    if (timeout == 0)
        return false;
    return SendMessageTimeoutW(control, message, wParam, lParam, SMTO_ABORTIFHUNG, timeout, &result) != 0;
}

// Edit controls refuse their text to other processes when they hide it; our own would not.
bool isPasswordField(HWND control)
{
    wchar_t className[16] = {};
    if (!RealGetWindowClassW(control, className, 16))
        return false;
    return lstrcmpiW(className, L"Edit") == 0 && (GetWindowLongW(control, GWL_STYLE) & ES_PASSWORD);
}

FocusedText readControl(HWND control, Clock::time_point deadline)
{
    FocusedText field;
    if (!control || isPasswordField(control))
        return field;

    std::vector<wchar_t> buffer(kTextCapacity, L'\0');
    DWORD_PTR copied = 0;
    if (!ask(control, WM_GETTEXT, kTextCapacity, reinterpret_cast<LPARAM>(buffer.data()), deadline, copied))
        return field;   // no answer in time: no text, and no point in asking for the selection
    const std::size_t count = std::min<std::size_t>(copied, kTextCapacity - 1);
    const auto end = std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count), L'\0');
    field.text = SystemText::toU16(std::wstring(buffer.begin(), end));

    // The packed result (start in the low word, end in the high word) carries no pointer across
    // processes; a control that is no edit field answers 0, that is no selection.
    DWORD_PTR selection = 0;
    if (ask(control, EM_GETSEL, 0, 0, deadline, selection)) {
        field.selStart = LOWORD(selection);
        field.selEnd = HIWORD(selection);
    }
    return field;
}

}   // namespace

FocusedText Win32FocusedTextReader::read(std::chrono::milliseconds budget)
{
    const auto deadline = Clock::now() + budget;
    const HWND foreground = GetForegroundWindow();
    if (!foreground)
        return {};
    const DWORD other = GetWindowThreadProcessId(foreground, nullptr);
    const DWORD own = GetCurrentThreadId();
    // Our own window in front (the input box, say): no attachment, our own control is read.
    InputAttachment attachment(own, other);
    return readControl(GetFocus(), deadline);
}

std::unique_ptr<FocusedTextReader> createFocusedTextReader()
{
    return std::make_unique<Win32FocusedTextReader>();
}

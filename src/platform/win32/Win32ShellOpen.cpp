#include "platform/win32/Win32ShellOpen.h"

#include "platform/win32/SystemText.h"

#include <shellapi.h>

#include <cstdint>

namespace Win32ShellOpen {

bool open(const std::u16string &path, HWND owner)
{
    const std::wstring file = SystemText::fromU16(path);
    // The result is an HINSTANCE for old programs' sake; only its value counts.
    const HINSTANCE result = ShellExecuteW(owner, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<std::intptr_t>(result) > 32;
}

}   // namespace Win32ShellOpen

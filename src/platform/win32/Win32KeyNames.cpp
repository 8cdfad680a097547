#include "platform/win32/Win32KeyNames.h"

#include "platform/win32/SystemText.h"

#include <windows.h>

std::u16string Win32KeyNames::name(int virtualKey) const
{
    if (virtualKey <= 0 || virtualKey > 0xFF)
        return {};
    // MAPVK_VK_TO_VSC_EX puts 0xE0 in the high byte for keys of the extended set (the number
    // pad's "/", the right Ctrl and Alt, the arrows): GetKeyNameTextW needs bit 24 for those, or
    // it names the key that shares the scan code ("/" for "Num /").
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC_EX);
    if ((scan & 0xFF) == 0)
        return {};
    LONG keyParameter = static_cast<LONG>((scan & 0xFF) << 16);
    if ((scan & 0xFF00) == 0xE000)
        keyParameter |= 1L << 24;
    wchar_t name[64] = {};
    const int n = GetKeyNameTextW(keyParameter, name, 64);
    return n > 0 ? SystemText::toU16(std::wstring(name, static_cast<std::size_t>(n))) : std::u16string();
}

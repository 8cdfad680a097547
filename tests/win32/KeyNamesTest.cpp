// Key names of the active layout (the prefix's US layout) for codes outside the fixed list.
#include "platform/win32/SystemText.h"
#include "platform/win32/Win32KeyNames.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

std::string nameOf(int virtualKey)
{
    return SystemText::toUtf8(SystemText::fromU16(Win32KeyNames().name(virtualKey)));
}

TEST(KeyNames, TheLayoutNamesKeysOutsideTheFixedList)
{
    struct Case {
        int virtualKey;
        const char *name;
    };
    const Case cases[] = {
        {VK_OEM_1, ";"},
        {VK_OEM_PLUS, "="},
        {VK_OEM_COMMA, ","},
        {VK_OEM_2, "/"},
        {VK_MULTIPLY, "Num *"},
        {VK_SUBTRACT, "Num -"},
        // Keys of the extended set share their scan code with another key.
        {VK_DIVIDE, "Num /"},
        {VK_RCONTROL, "Right Ctrl"},
        {VK_CONTROL, "Ctrl"},
        // Codes with no key in the layout have no name.
        {0, ""},
        {0xFF, ""},
        {0x100, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.virtualKey);
        EXPECT_EQ(nameOf(c.virtualKey), c.name);
    }
}

}   // namespace

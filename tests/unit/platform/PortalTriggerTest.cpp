// The desktop portal's shortcut text for the codes the settings file stores.
#include "platform/portal/PortalTrigger.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::uint16_t code;
    const char *trigger;
};

TEST(PortalTrigger, ModifiersThenTheKeysymName)
{
    const Case cases[] = {
        {49231, "CTRL+ALT+O"},   // the default, Ctrl+Alt+O
        {0x4000 | 'K', "CTRL+K"},
        {0x2000 | 0x4000 | 0x8000 | 'Z', "CTRL+ALT+SHIFT+Z"},
        {0x2000 | '1', "SHIFT+1"},
        {0x4000 | 0x8000 | '0', "CTRL+ALT+0"},
        {'A', "A"},   // no modifier at all
        {0x4000 | 0x8000 | 0x74, "CTRL+ALT+F5"},
        {0x87, "F24"},
        {0x4000 | 0x0D, "CTRL+Return"},
        {0x4000 | 0x20, "CTRL+space"},
        {0x8000 | 0x60, "ALT+KP_0"},   // the number pad by its own names
        {0x8000 | 0x6B, "ALT+KP_Add"},
        {0x4000 | 0xBA, "CTRL+semicolon"},   // punctuation as a US layout has it
        {0x4000 | 0xDE, "CTRL+apostrophe"},
        {0x4000 | 0xE2, "CTRL+less"},
        {0x4000 | 0x21, "CTRL+Prior"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(portalTrigger(c.code).toStdString(), c.trigger) << "code " << c.code;
}

TEST(PortalTrigger, ACodeWithoutAKeyGivesNoTrigger)
{
    for (const std::uint16_t code : {0, 0x4000 | 0x8000, 0x4000 | 0x07, 0x4000 | 0xFF, 0x1FFF})
        EXPECT_TRUE(portalTrigger(code).isEmpty()) << "code " << code;
}

}   // namespace

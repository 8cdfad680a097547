/*
 * Checks two text rules for error boxes over small tables: the title made from the executable's
 * name, and the full stop put after a message.
 */
#include "core/ErrorText.h"

#include <gtest/gtest.h>

// The name is cut at its first dot, so "my.tool.bin" gives "My"; the case change must reach
// letters beyond ASCII.
TEST(ErrorText, ApplicationTitleFromTheExecutableName)
{
    const struct {
        const char *exe, *title;
    } cases[] = {
        {"mirvaklon", "Mirvaklon"},
        {"mirvaklon.exe", "Mirvaklon"},
        {"MIRVAKLON.EXE", "Mirvaklon"},
        {"my.tool.bin", "My"},
        {"čERNÝ", "Černý"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ErrorText::applicationTitle(QString::fromUtf8(c.exe)), QString::fromUtf8(c.title)) << c.exe;
}

// The last character is compared with '.' (0x2E): '-' (0x2D) stays bare, 'e' (0x65) gets a stop.
TEST(ErrorText, FullStopAddedOnlyAfterCharactersThatSortAboveIt)
{
    const struct {
        const char *message, *shown;
    } cases[] = {
        {"'x' is not a valid integer value", "'x' is not a valid integer value."},
        {"Unable to write to /a/mirvaklon.INI", "Unable to write to /a/mirvaklon.INI."},
        {"Already ends.", "Already ends."},
        {"Question?", "Question?."},   // '?' sorts above '.', so it gets one too
        {"Bang!", "Bang!"},   // '!' sorts below '.'
        {"dash -", "dash -"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ErrorText::boxText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown)) << c.message;
}

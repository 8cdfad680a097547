/*
 * Checks the translation between shortcut captions and key codes in both directions. Tables of
 * cases feed toCode() with texts and compare the numbers, keyName() is probed with single numbers,
 * and record() takes a pressed key with its modifier flags and must give a caption together with
 * the code toCode() has for that caption. A code is the key's number in the low byte plus 0x2000
 * for Shift, 0x4000 for Ctrl and 0x8000 for Alt. Zero means that the text names no key.
 */
#include "keys/ShortcutText.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct TextCase {
    const char *text;
    // Ctrl+Alt+O is 0x4000 + 0x8000 + 79 = 49231; Shift+Ctrl+1 is 0x2000 + 0x4000 + 49 = 24625.
    int code;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it the
// struct would appear as raw bytes, pointer included.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << '<' << c.text << '>';
}

class ShortcutToCode : public ::testing::TestWithParam<TextCase> {};

TEST_P(ShortcutToCode, Code)
{
    EXPECT_EQ(ShortcutText::toCode(QString::fromLatin1(GetParam().text)), GetParam().code) << GetParam().text;
}

// Case does not matter and ^ counts as Ctrl+, so "Ctrl+^" is two prefixes with no key behind them.
// Blanks around the plus are not skipped, and a minus does not join a modifier to its key.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, ShortcutToCode,
    ::testing::Values(TextCase{"Ctrl+Alt+O", 49231}, TextCase{"ctrl+ALT+o", 49231},
                      TextCase{"Alt+Ctrl+O", 49231},   // any order
                      TextCase{"^Alt+O", 49231}, TextCase{"Ctrl+Alt+K", 49227},
                      TextCase{"Shift+Ctrl+1", 24625}, TextCase{"Shift+Ctrl+Alt+Z", 57434},
                      TextCase{"Ctrl+Ctrl+A", 0x4041},   // a repeated modifier sets its bit once
                      TextCase{"Ctrl+^A", 0x4041},
                      TextCase{"Ctrl+", 0},   // nothing left: no key, and no modifiers either
                      TextCase{"Shift+Ctrl+Alt+", 0}, TextCase{"Ctrl+^", 0}, TextCase{"", 0},
                      TextCase{"Shift +A", 0}, TextCase{"Ctrl+ A", 0}, TextCase{"Ctrl-A", 0}));

// Function keys run from F1 = 112 to F24 = 135, that is 111 + n, with F0 and F25 refused. "Shift"
// alone is a key name, 16, while "Shift+" in front of another name only sets a bit.
INSTANTIATE_TEST_SUITE_P(
    KeyNames, ShortcutToCode,
    ::testing::Values(TextCase{"A", 65}, TextCase{"a", 65}, TextCase{"Z", 90}, TextCase{"0", 48},
                      TextCase{"9", 57},   // the digit key, never the keypad's 105
                      TextCase{"BkSp", 8}, TextCase{"tab", 9}, TextCase{"Shift+Tab", 0x2009},
                      TextCase{"Enter", 13}, TextCase{"Alt+Enter", 0x800D}, TextCase{"ESC", 27},
                      TextCase{"Space", 32}, TextCase{"PgUp", 33}, TextCase{"pgdn", 34}, TextCase{"End", 35},
                      TextCase{"Home", 36}, TextCase{"Left", 37}, TextCase{"Up", 38}, TextCase{"Right", 39},
                      TextCase{"Down", 40}, TextCase{"Ins", 45}, TextCase{"Ctrl+Alt+Del", 0xC02E},
                      TextCase{"F1", 112}, TextCase{"f12", 123}, TextCase{"F24", 135}, TextCase{"F25", 0},
                      TextCase{"F0", 0}, TextCase{"Shift", 16},   // layout names
                      TextCase{"Caps Lock", 20}, TextCase{"Num +", 107}, TextCase{"Num Del", 110},
                      TextCase{"Scroll Lock", 145}, TextCase{";", 0xBA}, TextCase{"=", 0xBB},
                      TextCase{"Ctrl+,", 0x40BC}, TextCase{"-", 0xBD}, TextCase{".", 0xBE},
                      TextCase{"/", 0xBF}, TextCase{"`", 0xC0}, TextCase{"[", 0xDB}, TextCase{"\\", 0xDC},
                      TextCase{"]", 0xDD}, TextCase{"'", 0xDE}, TextCase{" ", 0},   // the blank names no key
                      TextCase{"!", 0},   // shifted marks name no key
                      TextCase{"+", 0}, TextCase{"~", 0}, TextCase{"AB", 0}));

TEST(ShortcutText, KeyNamesOfTheFixedList)
{
    EXPECT_EQ(ShortcutText::keyName(8), QStringLiteral("BkSp"));
    EXPECT_EQ(ShortcutText::keyName(32), QStringLiteral("Space"));
    EXPECT_EQ(ShortcutText::keyName(40), QStringLiteral("Down"));
    // Not the reverse of toCode(): 96 to 105 are the keypad digits, yet the name "0" reads back as
    // 48, the digit key.
    EXPECT_EQ(ShortcutText::keyName(96), QStringLiteral("0"));
    EXPECT_EQ(ShortcutText::keyName(105), QStringLiteral("9"));
    EXPECT_EQ(ShortcutText::keyName(135), QStringLiteral("F24"));
    // 31 and 41 lie just outside 32 and 40, 136 follows F24, and 256 and -1 do not fit in a byte.
    // QString() compares equal to an empty text too, so null and empty are not told apart here.
    for (int unnamed : {0, 7, 10, 31, 41, 64, 136, 255, 256, -1})
        EXPECT_EQ(ShortcutText::keyName(unnamed), QString()) << unnamed;
}

struct RecordCase {
    int virtualKey;
    // Same order as record()'s arguments and as the prefixes in the caption.
    bool shift, ctrl, alt;
    const char *text;
    int code;
};

void PrintTo(const RecordCase &c, std::ostream *os)
{
    *os << "vk " << c.virtualKey << (c.shift ? " shift" : "") << (c.ctrl ? " ctrl" : "")
        << (c.alt ? " alt" : "");
}

class Recording : public ::testing::TestWithParam<RecordCase> {};

TEST_P(Recording, TextAndCode)
{
    const RecordCase &c = GetParam();
    ShortcutText::Recorded out;
    // True does not mean that there is a usable code: the blank, "(" and "~" are recorded with
    // code 0. Without a recording there is nothing to compare, so the test stops here.
    ASSERT_TRUE(ShortcutText::record(c.virtualKey, c.shift, c.ctrl, c.alt, out));
    EXPECT_EQ(out.text, QString::fromLatin1(c.text));
    EXPECT_EQ(out.code, c.code);
}

// The key number is taken as a character code. 112 is the letter p, so the caption is "p", and
// toCode() reads that as the P key, 80.
INSTANTIATE_TEST_SUITE_P(
    Keys, Recording,
    ::testing::Values(RecordCase{'O', false, true, true, "Ctrl+Alt+O", 49231},
                      RecordCase{'K', false, true, true, "Ctrl+Alt+K", 49227},
                      RecordCase{'1', true, true, false, "Shift+Ctrl+1", 24625},
                      RecordCase{'Z', true, true, true, "Shift+Ctrl+Alt+Z", 57434},
                      RecordCase{'A', false, false, false, "A", 65},
                      RecordCase{'A', true, false, true, "Shift+Alt+A", 0xA041},
                      RecordCase{32, false, false, false, " ", 0},   // space bar: caption "vlastní ( )"
                      RecordCase{97, false, true, true, "Ctrl+Alt+a", 0xC041},   // keypad 1 records the A key
                      RecordCase{112, false, false, false, "p", 80},   // F1 records the P key
                      RecordCase{39, false, false, false, "'", 0xDE},   // right arrow: the quote key
                      RecordCase{45, false, true, false, "Ctrl+-", 0x40BD},   // Insert: the minus key
                      RecordCase{40, false, false, false, "(", 0},   // down arrow: no key
                      RecordCase{94, false, false, false, "^", 0},   // read as the Ctrl prefix
                      RecordCase{126, false, false, false, "~", 0}));

TEST(ShortcutText, KeysOutsidePrintableRangeArePassedOver)
{
    // 31 and 127 are the neighbours of 32 and 126, which the cases above accept.
    for (int vk : {0, 8, 9, 13, 16, 17, 18, 27, 31, 127, 186, 222, 0x10000}) {
        // Filled beforehand so that a refused key that still wrote to the result would show.
        ShortcutText::Recorded out{QStringLiteral("kept"), 7};
        EXPECT_FALSE(ShortcutText::record(vk, true, true, true, out)) << vk;
        EXPECT_EQ(out.text, QStringLiteral("kept"));
        EXPECT_EQ(out.code, 7);
    }
}

}   // namespace

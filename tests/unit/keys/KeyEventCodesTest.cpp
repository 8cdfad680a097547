/*
 * Checks the translation of Qt keys and X11 key events into Windows virtual-key codes, with 0 for
 * a key that has none. The first half feeds virtualKeyOf a Qt key and a keypad flag. The second
 * half builds whole QKeyEvents with keycode and keysym, first without the key's levels and then
 * with them. Together the tables fix the order of evidence: the code has to name the physical key
 * as Windows would, even where the layout or the modifiers make the key type something else.
 */
#include "keys/KeyEventCodes.h"

#include <gtest/gtest.h>

#include <QInputDevice>
#include <QKeyEvent>
#include <ostream>
#include <X11/keysym.h>
#include <X11/XF86keysym.h>

namespace {

// One row for the Qt key alone. The keypad flag is needed because Qt gives the same key for both
// places: Key_0 is 48 on the digit row and 96 on the keypad.
struct QtKeyCase {
    int key;
    bool keypad;
    int vk;
};

// Prints the key in hexadecimal, as Qt's header lists them, so a failing row can be looked up.
void PrintTo(const QtKeyCase &c, std::ostream *os)
{
    *os << "key 0x" << std::hex << c.key << (c.keypad ? " keypad" : "");
}

// The three tables below all run through this one fixture; their prefixes tell them apart in the
// test names.
class FromQtKey : public ::testing::TestWithParam<QtKeyCase> {};

TEST_P(FromQtKey, VirtualKey)
{
    EXPECT_EQ(virtualKeyOf(GetParam().key, GetParam().keypad), GetParam().vk) << std::hex << GetParam().key;
}

// Letters and digits have their ASCII codes. A mark has the code of the US key that types it, with
// or without Shift: ';' and ':' are both 0xBA, and '(' is Shift+9, so 57. The Qt key alone says
// nothing of the layout, so the US one is assumed.
INSTANTIATE_TEST_SUITE_P(
    Main, FromQtKey,
    ::testing::Values(QtKeyCase{Qt::Key_A, false, 65}, QtKeyCase{Qt::Key_Z, false, 90},
                      QtKeyCase{Qt::Key_0, false, 48}, QtKeyCase{Qt::Key_9, false, 57},
                      QtKeyCase{Qt::Key_Exclam, false, 49},   // Shift+1 on a US layout
                      QtKeyCase{Qt::Key_At, false, 50}, QtKeyCase{Qt::Key_AsciiCircum, false, 54},
                      QtKeyCase{Qt::Key_ParenLeft, false, 57}, QtKeyCase{Qt::Key_ParenRight, false, 48},
                      QtKeyCase{Qt::Key_Asterisk, false, 56}, QtKeyCase{Qt::Key_Space, false, 32},
                      QtKeyCase{Qt::Key_Semicolon, false, 0xBA}, QtKeyCase{Qt::Key_Colon, false, 0xBA},
                      QtKeyCase{Qt::Key_Equal, false, 0xBB}, QtKeyCase{Qt::Key_Plus, false, 0xBB},
                      QtKeyCase{Qt::Key_Comma, false, 0xBC}, QtKeyCase{Qt::Key_Less, false, 0xBC},
                      QtKeyCase{Qt::Key_Minus, false, 0xBD}, QtKeyCase{Qt::Key_Underscore, false, 0xBD},
                      QtKeyCase{Qt::Key_Period, false, 0xBE}, QtKeyCase{Qt::Key_Greater, false, 0xBE},
                      QtKeyCase{Qt::Key_Slash, false, 0xBF}, QtKeyCase{Qt::Key_Question, false, 0xBF},
                      QtKeyCase{Qt::Key_QuoteLeft, false, 0xC0}, QtKeyCase{Qt::Key_AsciiTilde, false, 0xC0},
                      QtKeyCase{Qt::Key_BracketLeft, false, 0xDB}, QtKeyCase{Qt::Key_BraceLeft, false, 0xDB},
                      QtKeyCase{Qt::Key_Backslash, false, 0xDC}, QtKeyCase{Qt::Key_Bar, false, 0xDC},
                      QtKeyCase{Qt::Key_BracketRight, false, 0xDD},
                      QtKeyCase{Qt::Key_BraceRight, false, 0xDD}, QtKeyCase{Qt::Key_Apostrophe, false, 0xDE},
                      QtKeyCase{Qt::Key_QuoteDbl, false, 0xDE}));

// Keys that type no mark. The function keys run on from 112, so F12 is 112 + 11 = 123 and F24 is
// 135; F25 lies past the end of the range and gives 0. Backtab is Tab with Shift and shares its 9,
// and the keypad's Enter shares 13 with Return. An accented letter such as e acute gives 0 here,
// as only a keycode could tell its place.
INSTANTIATE_TEST_SUITE_P(
    Named, FromQtKey,
    ::testing::Values(QtKeyCase{Qt::Key_Backspace, false, 8}, QtKeyCase{Qt::Key_Tab, false, 9},
                      QtKeyCase{Qt::Key_Backtab, false, 9}, QtKeyCase{Qt::Key_Return, false, 13},
                      QtKeyCase{Qt::Key_Enter, true, 13}, QtKeyCase{Qt::Key_Escape, false, 27},
                      QtKeyCase{Qt::Key_PageUp, false, 33}, QtKeyCase{Qt::Key_PageDown, false, 34},
                      QtKeyCase{Qt::Key_End, false, 35}, QtKeyCase{Qt::Key_Home, false, 36},
                      QtKeyCase{Qt::Key_Left, false, 37}, QtKeyCase{Qt::Key_Up, false, 38},
                      QtKeyCase{Qt::Key_Right, false, 39}, QtKeyCase{Qt::Key_Down, false, 40},
                      QtKeyCase{Qt::Key_Insert, false, 45}, QtKeyCase{Qt::Key_Delete, false, 46},
                      QtKeyCase{Qt::Key_F1, false, 112}, QtKeyCase{Qt::Key_F12, false, 123},
                      QtKeyCase{Qt::Key_F24, false, 135}, QtKeyCase{Qt::Key_F25, false, 0},
                      QtKeyCase{Qt::Key_Shift, false, 16}, QtKeyCase{Qt::Key_Control, false, 17},
                      QtKeyCase{Qt::Key_Alt, false, 18}, QtKeyCase{Qt::Key_Pause, false, 19},
                      QtKeyCase{Qt::Key_CapsLock, false, 20}, QtKeyCase{Qt::Key_Print, false, 44},
                      QtKeyCase{Qt::Key_NumLock, false, 144}, QtKeyCase{Qt::Key_ScrollLock, false, 145},
                      QtKeyCase{Qt::Key_Eacute, false, 0}, QtKeyCase{Qt::Key_VolumeUp, false, 0},
                      QtKeyCase{Qt::Key_unknown, false, 0}, QtKeyCase{0, false, 0}));

// Keypad digits are 96 plus the digit, so 9 gives 105, and the signs have codes of their own: '*'
// is 106 here but 56 on the main block. With Num Lock off the keys turn into navigation keys with
// the ordinary codes, such as 35 for End.
INSTANTIATE_TEST_SUITE_P(
    Keypad, FromQtKey,
    ::testing::Values(QtKeyCase{Qt::Key_0, true, 96}, QtKeyCase{Qt::Key_1, true, 97},
                      QtKeyCase{Qt::Key_9, true, 105}, QtKeyCase{Qt::Key_Asterisk, true, 106},
                      QtKeyCase{Qt::Key_Plus, true, 107}, QtKeyCase{Qt::Key_Minus, true, 109},
                      QtKeyCase{Qt::Key_Period, true, 110},
                      QtKeyCase{Qt::Key_Comma, true, 110},   // decimal comma layouts
                      QtKeyCase{Qt::Key_Slash, true, 111},
                      QtKeyCase{Qt::Key_End, true, 35},   // Num Lock off: the navigation key
                      QtKeyCase{Qt::Key_Delete, true, 46}, QtKeyCase{Qt::Key_Clear, true, 12}));

// A key event as the X11 platform plugin delivers it: keysym and keycode filled in.
struct EventCase {
    const char *what;
    // May be a bare number where Qt has no named key: 0x11A is the code point of the capital E
    // with caron, 0x141 that of the L with stroke.
    int key;
    Qt::KeyboardModifiers modifiers;
    // The X11 number of the key's place, the same under any layout: 10 to 19 are the digit row
    // from 1 to 0. It is 0 when the event carries no native data.
    quint32 keycode;
    // What the key typed under the layout and modifiers of that moment, so it changes where the
    // keycode does not.
    quint32 keysym;
    int vk;
    // The unshifted and then the shifted keysym: {XK_plus, XK_1} is the Czech key that types '+'
    // plain and '1' with Shift.
    KeyLevels levels{};   // what the key carries; none known for a synthesized event
};

void PrintTo(const EventCase &c, std::ostream *os)
{
    *os << c.what;
}

class FromEvent : public ::testing::TestWithParam<EventCase> {};

TEST_P(FromEvent, VirtualKey)
{
    const EventCase &c = GetParam();
    // An own device: Qt's default keyboard, made on demand without an application, is never freed.
    const QInputDevice keyboard(QStringLiteral("keyboard"), 1, QInputDevice::DeviceType::Keyboard);
    // Qt names the two native values otherwise: the keycode goes in as the native scan code and
    // the keysym as the native virtual key. Swapping them would still compile, as both are
    // quint32.
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.keycode, c.keysym, 0, QString(), false, 1,
                          &keyboard);
    EXPECT_EQ(virtualKeyOf(event, c.levels), c.vk) << c.what;
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kKeypad = Qt::KeypadModifier;

// No levels are given here, so the code must come from the keysym, the keycode and the Qt key.
// Keycode 87 is both 97 and 35, depending on whether the keysym is KP_1 or KP_End. An accented
// letter falls back on its place: keycode 11 gives 50 for e caron, and 34 gives 0xDB, the US
// bracket key. A Latin letter goes by what it types, so the Czech z at keycode 29 stays 90 and
// does not become the US Y.
INSTANTIATE_TEST_SUITE_P(
    Cases, FromEvent,
    ::testing::Values(EventCase{"US Shift+1", Qt::Key_Exclam, kShift | Qt::ControlModifier, 10, XK_exclam,
                                49},
                      EventCase{"US Shift+;", Qt::Key_Colon, kShift, 47, XK_colon, 0xBA},
                      EventCase{"Shift+a", Qt::Key_A, kShift, 38, XK_A, 65},
                      EventCase{"a", Qt::Key_A, kNone, 38, XK_a, 65},
                      EventCase{"keypad 1", Qt::Key_1, kKeypad, 87, XK_KP_1, 97},
                      EventCase{"keypad 1, Num Lock off", Qt::Key_End, kKeypad, 87, XK_KP_End, 35},
                      EventCase{"keypad *", Qt::Key_Asterisk, kKeypad, 63, XK_KP_Multiply, 106},
                      EventCase{"keypad decimal comma", Qt::Key_Comma, kKeypad, 91, XK_KP_Separator, 110},
                      EventCase{"keypad Enter", Qt::Key_Enter, kKeypad, 104, XK_KP_Enter, 13},
                      EventCase{"Shift+Tab", Qt::Key_Backtab, kShift, 23, XK_ISO_Left_Tab, 9},
                      EventCase{"F1", Qt::Key_F1, kNone, 67, XK_F1, 112},
                      EventCase{"Right Ctrl", Qt::Key_Control, Qt::ControlModifier, 105, XK_Control_R, 17},
                      EventCase{"AltGr", Qt::Key_AltGr, kNone, 108, XK_ISO_Level3_Shift, 18},
                      // Czech layout: the digit row types accented letters unshifted, yet is the digit row.
                      EventCase{"Czech 2 (e caron)", 0x11A, kNone, 11, XK_ecaron, 50},
                      EventCase{"Czech 0 (e acute)", Qt::Key_Eacute, kNone, 19, XK_eacute, 48},
                      EventCase{"Czech Shift+2", Qt::Key_2, kShift, 11, XK_2, 50},
                      EventCase{"Czech u acute", Qt::Key_Uacute, kNone, 34, XK_uacute, 0xDB},
                      EventCase{"Czech dead acute", Qt::Key_Dead_Acute, kNone, 21, XK_dead_acute, 0xBB},
                      EventCase{"Czech z (US y position)", Qt::Key_Z, kNone, 29, XK_z, 90},
                      // Without native data (a synthesized event) the Qt key decides.
                      EventCase{"synthesized Shift+1", Qt::Key_Exclam, kShift, 0, 0, 49},
                      EventCase{"synthesized keypad 5", Qt::Key_5, kKeypad, 0, 0, 101},
                      EventCase{"volume key", Qt::Key_VolumeUp, kNone, 123, XF86XK_AudioRaiseVolume, 0},
                      EventCase{"unknown", 0, kNone, 0, 0, 0}));

constexpr Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;
// Used by the AltGr+K row, where the event reports an l with stroke and only the levels k and K
// still name the key. The Russian row has no Latin letter in its levels either, so keycode 38
// decides and gives 'A'.
constexpr Qt::KeyboardModifiers kAltGr = Qt::GroupSwitchModifier;

// Real key events carry the key's levels: the code names the key, not what the modifiers made of it.
INSTANTIATE_TEST_SUITE_P(
    WithLevels, FromEvent,
    ::testing::Values(
        // The Czech digit row types marks unshifted and digits shifted; on Windows it is the digit row.
        EventCase{"Czech Ctrl+Alt+plus/1", Qt::Key_Plus, kCtrlAlt, 10, XK_plus, '1', {XK_plus, XK_1}},
        EventCase{"Czech Ctrl+Alt+e caron/2", 0x11A, kCtrlAlt, 11, XK_ecaron, '2', {XK_ecaron, XK_2}},
        EventCase{"Czech Shift+e acute/0", Qt::Key_0, kShift, 19, XK_0, '0', {XK_eacute, XK_0}},
        // French: ampersand unshifted, the digit shifted.
        EventCase{"French &/1", Qt::Key_Ampersand, kNone, 10, XK_ampersand, '1', {XK_ampersand, XK_1}},
        // AltGr+K types l stroke on the Czech layout; the key is still K.
        EventCase{"Czech AltGr+K", 0x141, kAltGr, 45, XK_lstroke, 'K', {XK_k, XK_K}},
        EventCase{"US Shift+1", Qt::Key_Exclam, kShift, 10, XK_exclam, '1', {XK_1, XK_exclam}},
        EventCase{"US Shift+=", Qt::Key_Plus, kShift, 21, XK_plus, 0xBB, {XK_equal, XK_plus}},
        EventCase{"Czech z (US y position)", Qt::Key_Z, kNone, 29, XK_z, 'Z', {XK_z, XK_Z}},
        EventCase{"Russian ef (US a position)",
                  0x424,
                  kNone,
                  38,
                  XK_Cyrillic_ef,
                  'A',
                  {XK_Cyrillic_ef, XK_Cyrillic_EF}},
        // Keys whose marks are no US key's: their place on a US keyboard.
        EventCase{"Czech Shift+Ctrl+u ring",
                  Qt::Key_QuoteDbl,
                  kShift | Qt::ControlModifier,
                  47,
                  XK_quotedbl,
                  0xBA,
                  {XK_uring, XK_quotedbl}},
        EventCase{"Czech parenright (US ] position)",
                  Qt::Key_ParenRight,
                  kNone,
                  35,
                  XK_parenright,
                  0xDD,
                  {XK_parenright, XK_parenleft}},
        EventCase{"Czech section (US ' position)",
                  Qt::Key_section,
                  kNone,
                  48,
                  XK_section,
                  0xDE,
                  {XK_section, XK_exclam}},
        // Ctrl+Alt+F5 is a console switch in the key map's fifth level; the key is F5.
        EventCase{"Ctrl+Alt+F5", 0, kCtrlAlt, 71, 0x1008FE05, 116, {XK_F5, XK_F5}},
        // The keypad follows Num Lock, not what the key carries.
        EventCase{"keypad 1, Num Lock on", Qt::Key_1, kKeypad, 87, XK_KP_1, 97, {XK_KP_End, XK_KP_1}},
        EventCase{"keypad 1, Num Lock off", Qt::Key_End, kKeypad, 87, XK_KP_End, 35, {XK_KP_End, XK_KP_1}},
        EventCase{"Czech dead acute (US = position)",
                  Qt::Key_Dead_Acute,
                  kNone,
                  21,
                  XK_dead_acute,
                  0xBB,
                  {XK_dead_acute, XK_dead_caron}}));

}   // namespace

#include "keys/KeyEventCodes.h"

#include <QKeyEvent>
#include <iterator>
#include <string>

#ifndef Q_OS_WIN
#include <X11/keysym.h>   // keysym values only, nothing is linked
#endif

// Windows virtual-key codes used below.
namespace {

constexpr int VK_BACK = 8, VK_TAB = 9, VK_CLEAR = 12, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17,
              VK_MENU = 18, VK_PAUSE = 19, VK_CAPITAL = 20, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33,
              VK_NEXT = 34, VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
              VK_SNAPSHOT = 44, VK_INSERT = 45, VK_DELETE = 46, VK_LWIN = 91, VK_RWIN = 92, VK_APPS = 93,
              VK_NUMPAD0 = 96, VK_MULTIPLY = 106, VK_ADD = 107, VK_SUBTRACT = 109, VK_DECIMAL = 110,
              VK_DIVIDE = 111, VK_F1 = 112, VK_NUMLOCK = 144, VK_SCROLL = 145, VK_OEM_1 = 0xBA,
              VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
              VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD,
              VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2;

// A printable ASCII character to the key that types it on a US layout, shifted or not.
// Letters of either case give the letter key.
int fromAscii(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 'A';
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return c;
    switch (c) {
    case u' ': return VK_SPACE;
    case u')': return '0';
    case u'!': return '1';
    case u'@': return '2';
    case u'#': return '3';
    case u'$': return '4';
    case u'%': return '5';
    case u'^': return '6';
    case u'&': return '7';
    case u'*': return '8';
    case u'(': return '9';
    case u';':
    case u':': return VK_OEM_1;
    case u'=':
    case u'+': return VK_OEM_PLUS;
    case u',':
    case u'<': return VK_OEM_COMMA;
    case u'-':
    case u'_': return VK_OEM_MINUS;
    case u'.':
    case u'>': return VK_OEM_PERIOD;
    case u'/':
    case u'?': return VK_OEM_2;
    case u'`':
    case u'~': return VK_OEM_3;
    case u'[':
    case u'{': return VK_OEM_4;
    case u'\\':
    case u'|': return VK_OEM_5;
    case u']':
    case u'}': return VK_OEM_6;
    case u'\'':
    case u'"': return VK_OEM_7;
    default: return 0;
    }
}

#ifndef Q_OS_WIN

// An X keysym (also what Qt reports on Wayland) to its key's code; 0 when unknown.
int fromKeysym(quint32 keysym)
{
    if (keysym >= 0x20 && keysym <= 0x7e)   // Latin-1 keysyms below 0x7f are ASCII
        return fromAscii(char16_t(keysym));
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return VK_NUMPAD0 + int(keysym - XK_KP_0);
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return VK_F1 + int(keysym - XK_F1);
    switch (keysym) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_KP_Space: return VK_SPACE;
    case XK_Prior:
    case XK_KP_Prior: return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next: return VK_NEXT;
    case XK_End:
    case XK_KP_End: return VK_END;
    case XK_Home:
    case XK_KP_Home: return VK_HOME;
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_Insert:
    case XK_KP_Insert: return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete: return VK_DELETE;
    case XK_KP_Begin:
    case XK_Clear: return VK_CLEAR;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    // Layouts with a decimal comma put KP_Separator on the same key.
    case XK_KP_Decimal:
    case XK_KP_Separator: return VK_DECIMAL;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    // Shift+Alt gives Meta on many keymaps; AltGr is Ctrl+Alt on Windows, reported as Alt.
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift: return VK_MENU;
    case XK_Pause: return VK_PAUSE;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Num_Lock: return VK_NUMLOCK;
    case XK_Scroll_Lock: return VK_SCROLL;
    case XK_Print:
    case XK_Sys_Req: return VK_SNAPSHOT;
    case XK_Super_L: return VK_LWIN;
    case XK_Super_R: return VK_RWIN;
    case XK_Menu: return VK_APPS;
    default: return 0;
    }
}

// The key at a physical position of the main block, as on a US keyboard, from an evdev X keycode
// (Linux key code + 8). Only used when the layout's keysym names no key of ours, e.g. the
// Czech digit row, which types ě š č ř ... unshifted yet is the digit row on Windows too.
int fromKeycode(quint32 keycode)
{
    static const char kRows[][14] = {
        "1234567890",   // keycodes 10..19
        "QWERTYUIOP",   // 24..33
        "ASDFGHJKL",   // 38..46
        "ZXCVBNM",   // 52..58
    };
    if (keycode >= 10 && keycode <= 19)
        return kRows[0][keycode - 10];
    if (keycode >= 24 && keycode <= 33)
        return kRows[1][keycode - 24];
    if (keycode >= 38 && keycode <= 46)
        return kRows[2][keycode - 38];
    if (keycode >= 52 && keycode <= 58)
        return kRows[3][keycode - 52];
    switch (keycode) {
    case 20: return VK_OEM_MINUS;
    case 21: return VK_OEM_PLUS;
    case 34: return VK_OEM_4;
    case 35: return VK_OEM_6;
    case 47: return VK_OEM_1;
    case 48: return VK_OEM_7;
    case 49: return VK_OEM_3;
    case 51: return VK_OEM_5;
    case 59: return VK_OEM_COMMA;
    case 60: return VK_OEM_PERIOD;
    case 61: return VK_OEM_2;
    case 94: return VK_OEM_102;
    default: return 0;
    }
}

// The key's code from what it carries unshifted and shifted: a digit on either level makes the
// digit key (Czech and French rows type other marks unshifted); then a letter, a mark a US
// layout has unshifted, or a key that is no character (F5, Home ...); else its position.
// Shifted US marks unshifted (Czech ")" and "!") name another key of the US layout, not this one.
int fromLevels(quint32 keycode, KeyLevels levels)
{
    for (const quint32 keysym : {levels.plain, levels.shifted})
        if (keysym >= XK_0 && keysym <= XK_9)
            return '0' + int(keysym - XK_0);
    const quint32 plain = levels.plain;
    if ((plain >= XK_a && plain <= XK_z) || (plain >= XK_A && plain <= XK_Z))
        return fromAscii(char16_t(plain));
    if (plain >= 0x20 && plain <= 0x7e) {
        static const char16_t kUnshifted[] = u" ;=,-./`[\\]'";
        if (std::char_traits<char16_t>::find(kUnshifted, std::size(kUnshifted) - 1, char16_t(plain)))
            return fromAscii(char16_t(plain));
    } else if (const int vk = fromKeysym(plain)) {
        return vk;
    }
    return fromKeycode(keycode);
}

bool isKeypad(quint32 keysym)
{
    return keysym >= XK_KP_Space && keysym <= XK_KP_9;
}

#endif   // !Q_OS_WIN

}   // namespace

int virtualKeyOf(int qtKey, bool keypad)
{
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return VK_NUMPAD0 + (qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Period:
        case Qt::Key_Comma: return VK_DECIMAL;
        case Qt::Key_Slash: return VK_DIVIDE;
        default: break;   // keypad navigation keys are the ordinary ones
        }
    }
    if (qtKey >= 0x20 && qtKey <= 0x7e)   // Qt's printable keys are their ASCII codes
        return fromAscii(char16_t(qtKey));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Print:
    case Qt::Key_SysReq: return VK_SNAPSHOT;
    case Qt::Key_Meta: return VK_LWIN;   // the Super key on X11
    case Qt::Key_Menu: return VK_APPS;
    default: return 0;
    }
}

int virtualKeyOf(const QKeyEvent &event)
{
    return virtualKeyOf(event, KeyLevels{});
}

int virtualKeyOf(const QKeyEvent &event, [[maybe_unused]] KeyLevels levels)
{
#ifdef Q_OS_WIN
    // There the native virtual key is the code itself.
    return int(event.nativeVirtualKey());
#else
    // The keypad follows Num Lock, as on Windows: keypad 1 or End, whatever the key carries.
    if (levels.plain != 0 && !isKeypad(event.nativeVirtualKey()))
        return fromLevels(event.nativeScanCode(), levels);
    // The keysym names the key even when Shift changed what Qt reports (Shift+1 is Key_Exclam).
    if (const int vk = fromKeysym(event.nativeVirtualKey()))
        return vk;
    if (const int vk = virtualKeyOf(event.key(), event.modifiers().testFlag(Qt::KeypadModifier)))
        return vk;
    return fromKeycode(event.nativeScanCode());
#endif
}

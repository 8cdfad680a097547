#include "keys/ShortcutText.h"

#include <QStringView>
#include <array>

namespace ShortcutText {

namespace {

// Key names for codes the fixed list leaves out, as a US keyboard layout names its keys.
// Windows asks the layout for these; we have no such function here, so this table stands in:
//   12 "Num 5" (keypad 5 without Num Lock), 16/160 "Shift", 161 "Right Shift", 17/162 "Ctrl",
//   163 "Right Ctrl", 18/164 "Alt", 165 "Right Alt", 19 "Pause", 20 "Caps Lock",
//   44 "Print Screen", 91 "Left Windows", 92 "Right Windows", 93 "Application",
//   106 "Num *", 107 "Num +", 109 "Num -", 110 "Num Del", 111 "Num /", 144 "Num Lock",
//   145 "Scroll Lock", and the punctuation keys by their unshifted mark:
//   186 ";", 187 "=", 188 ",", 189 "-", 190 ".", 191 "/", 192 "`", 219 "[", 220 "\",
//   221 "]", 222 "'", 226 "\" (the extra key of 102-key boards).
// Shifted marks ("!", "+", ":" ...) name no key, just as on Windows.
QString layoutName(int code)
{
    switch (code) {
    case 12: return QStringLiteral("Num 5");
    case 16:
    case 160: return QStringLiteral("Shift");
    case 161: return QStringLiteral("Right Shift");
    case 17:
    case 162: return QStringLiteral("Ctrl");
    case 163: return QStringLiteral("Right Ctrl");
    case 18:
    case 164: return QStringLiteral("Alt");
    case 165: return QStringLiteral("Right Alt");
    case 19: return QStringLiteral("Pause");
    case 20: return QStringLiteral("Caps Lock");
    case 44: return QStringLiteral("Print Screen");
    case 91: return QStringLiteral("Left Windows");
    case 92: return QStringLiteral("Right Windows");
    case 93: return QStringLiteral("Application");
    case 106: return QStringLiteral("Num *");
    case 107: return QStringLiteral("Num +");
    case 109: return QStringLiteral("Num -");
    case 110: return QStringLiteral("Num Del");
    case 111: return QStringLiteral("Num /");
    case 144: return QStringLiteral("Num Lock");
    case 145: return QStringLiteral("Scroll Lock");
    case 186: return QStringLiteral(";");
    case 187: return QStringLiteral("=");
    case 188: return QStringLiteral(",");
    case 189: return QStringLiteral("-");
    case 190: return QStringLiteral(".");
    case 191: return QStringLiteral("/");
    case 192: return QStringLiteral("`");
    case 219: return QStringLiteral("[");
    case 220:
    case 226: return QStringLiteral("\\");
    case 221: return QStringLiteral("]");
    case 222: return QStringLiteral("'");
    default: return QString();
    }
}

// Virtual-key codes are one byte; nothing above has a name.
constexpr int kLastCode = 255;

struct Prefix {
    QStringView name;
    std::uint16_t bit;
};
constexpr std::array<Prefix, 4> kPrefixes{{
    {u"Shift+", kShift},
    {u"Ctrl+", kCtrl},
    {u"^", kCtrl},
    {u"Alt+", kAlt},
}};

}   // namespace

QString keyName(int code)
{
    static const char *const kNavigation[] = {"Space", "PgUp", "PgDn",  "End", "Home",
                                              "Left",  "Up",   "Right", "Down"};
    switch (code) {
    case 8: return QStringLiteral("BkSp");
    case 9: return QStringLiteral("Tab");
    case 13: return QStringLiteral("Enter");
    case 27: return QStringLiteral("Esc");
    case 45: return QStringLiteral("Ins");
    case 46: return QStringLiteral("Del");
    default: break;
    }
    if (code >= 32 && code <= 40)
        return QString::fromLatin1(kNavigation[code - 32]);
    if (code >= 48 && code <= 57)
        return QString(QChar(code));
    if (code >= 65 && code <= 90)
        return QString(QChar(code));
    if (code >= 96 && code <= 105)
        return QString(QChar(u'0' + (code - 96)));
    if (code >= 112 && code <= 135)
        return QStringLiteral("F") + QString::number(code - 111);
    return layoutName(code);
}

std::uint16_t toCode(const QString &text)
{
    QStringView rest(text);
    std::uint16_t modifiers = 0;
    for (bool found = true; found;) {
        found = false;
        for (const Prefix &p : kPrefixes) {
            if (rest.startsWith(p.name, Qt::CaseInsensitive)) {
                rest = rest.mid(p.name.size());
                modifiers |= p.bit;
                found = true;
                break;
            }
        }
    }
    if (rest.isEmpty())
        return 0;
    for (int code = 8; code <= kLastCode; ++code) {
        const QString name = keyName(code);
        if (!name.isEmpty() && rest.compare(name, Qt::CaseInsensitive) == 0)
            return std::uint16_t(code | modifiers);
    }
    return 0;
}

bool record(int virtualKey, bool shift, bool ctrl, bool alt, Recorded &out)
{
    if (virtualKey < 32 || virtualKey > 126)
        return false;
    QString text;
    if (shift)
        text += QStringLiteral("Shift+");
    if (ctrl)
        text += QStringLiteral("Ctrl+");
    if (alt)
        text += QStringLiteral("Alt+");
    // The character with the key's code: a capital for a letter key, a digit for a digit key,
    // and for other keys whatever character shares the code (keypad 1 is 'a', F1 is 'p').
    text += QChar(char16_t(virtualKey));
    out.text = text;
    out.code = toCode(text);
    return true;
}

}   // namespace ShortcutText

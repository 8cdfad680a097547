#pragma once

#include <QString>
#include <cstdint>

// Hot key codes: bits 0-12 the Windows virtual-key code, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt.
namespace ShortcutText {

constexpr std::uint16_t kShift = 0x2000;
constexpr std::uint16_t kCtrl = 0x4000;
constexpr std::uint16_t kAlt = 0x8000;
constexpr std::uint16_t kCtrlAltO = 49231;

// The name of a virtual-key code: the fixed list (BkSp, Tab, Enter, Esc, Space ... F24) and our own
// table of layout names for the rest (";", "=", ",", "-", ".", "/", "`", "[", "\\", "]", "'", "Num *" ...).
QString keyName(int virtualKey);

// Text to hot key code: modifier prefixes "Shift+", "Ctrl+"/"^", "Alt+" (any case), then the first
// code from 8 upward whose name matches the rest (any case); no match gives 0.
std::uint16_t toCode(const QString &text);

// The text FormKeyDown builds for a key press: "Shift+", "Ctrl+", "Alt+" in this order, then the
// character whose code equals the virtual-key code. False, and out untouched, when the code is
// below 32 or above 126 (the press is passed over).
struct Recorded {
    QString text;   // e.g. "Ctrl+Alt+K"
    std::uint16_t code = 0;   // toCode(text)
};
bool record(int virtualKey, bool shift, bool ctrl, bool alt, Recorded &out);

}   // namespace ShortcutText

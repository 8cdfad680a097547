#pragma once

#include <QString>
#include <cstdint>

// The desktop portal's text for a hot key code (bits 0-12 virtual key, 0x2000 Shift, 0x4000 Ctrl,
// 0x8000 Alt): the modifiers CTRL, ALT and SHIFT, then the key's XKB keysym name, joined by "+",
// e.g. "CTRL+ALT+O" for the default code. Letters are written as capitals, as shortcut editors
// show them. Empty for a code without a key: the desktop then asks the user for one.
QString portalTrigger(std::uint16_t code);

#pragma once

#include "keys/KeyLevels.h"

class QKeyEvent;

// Windows virtual-key code of a Qt key event, the code the settings file stores: letters and
// digits, space, the named keys, arrows, numeric keypad (VK_NUMPAD0..9, multiply, add, subtract,
// decimal, divide), F1-F24 and the punctuation keys (VK_OEM_*) by their US-layout position.
// 0 for keys that have none.
int virtualKeyOf(const QKeyEvent &event);
// The same knowing what the key carries unshifted and shifted (X11), so that, as on Windows, the
// code names the key whatever the modifiers or the layout's level: Czech "+/1" and "ě/2" are the
// digit keys, AltGr+K is K, and a key of no code of ours (Czech "ů") is the US key at its place.
int virtualKeyOf(const QKeyEvent &event, KeyLevels levels);
// The same from a Qt key code and whether it came from the keypad.
int virtualKeyOf(int qtKey, bool keypad);

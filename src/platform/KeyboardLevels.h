#pragma once

#include "keys/KeyLevels.h"

#include <cstdint>

// The keysyms on the first two levels of a key, as the keyboard is mapped now, from a key
// event's native key code and modifier state (which names the keyboard group). Empty where
// the window system cannot tell.
KeyLevels keyLevelsOf(std::uint32_t keycode, std::uint32_t state);

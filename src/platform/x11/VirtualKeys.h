#pragma once

#include <cstdint>

// The X keysym of a Windows virtual-key code (the low 13 bits of a hot key code), as a US
// layout places it; 0 for a code without a key here. Letters give the small letter, the
// number-pad codes their KP_ keysyms, which name the same physical keys whatever Num Lock says.
std::uint32_t keysymOfVirtualKey(std::uint16_t virtualKey);

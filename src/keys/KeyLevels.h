#pragma once

#include <cstdint>

// The X keysyms on a key's first two levels (unshifted and with Shift) in the keyboard group it
// was typed in: what the key is, whatever modifiers were held. Zero where unknown.
struct KeyLevels {
    std::uint32_t plain = 0;
    std::uint32_t shifted = 0;
};

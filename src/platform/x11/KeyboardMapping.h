#pragma once

#include "keys/KeyLevels.h"

#include <cstdint>
#include <vector>
#include <xcb/xcb.h>

// A snapshot of the server's keyboard and modifier mapping, read anew whenever it is needed:
// Xlib's cached copy would never hear of changes because Qt reads the events.
class KeyboardMapping {
public:
    explicit KeyboardMapping(xcb_connection_t *connection);

    // The key that carries the keysym, preferring the key where it needs the fewest levels
    // (a digit is found on the top-row key even where it sits on the shifted level); 0 if none.
    xcb_keycode_t keycodeOf(xcb_keysym_t keysym) const;
    // The modifier bits whose keys carry the keysym (Num_Lock usually gives Mod2); 0 if none.
    std::uint16_t modifierMaskOf(xcb_keysym_t keysym) const;
    // The keysyms on the key's first two levels in keyboard group 0 or 1 (the core mapping holds
    // those two in its first four columns; a group the key lacks falls back to the first, as XKB
    // wraps it); empty for other groups and unknown keys.
    KeyLevels levelsOf(xcb_keycode_t keycode, unsigned group) const;

private:
    bool keyCarries(xcb_keycode_t keycode, xcb_keysym_t keysym) const;

    xcb_keycode_t minKeycode_ = 0;
    int keysymsPerKeycode_ = 0;
    std::vector<xcb_keysym_t> keysyms_;
    int keycodesPerModifier_ = 0;
    std::vector<xcb_keycode_t> modifierKeycodes_;
};

#pragma once

#include <vector>

// Key presses through SendInput, as the user's keyboard would make them.
namespace Keyboard {

// Presses the keys in order and releases them in reverse order.
void press(const std::vector<unsigned short> &virtualKeys);
// Releases the modifiers, in case a failed test left one down.
void releaseModifiers();

}   // namespace Keyboard

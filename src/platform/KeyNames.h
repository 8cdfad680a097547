#pragma once

#include <string>

// The keyboard layout's name for a virtual-key code, for the codes the shortcut-text rule's fixed
// list leaves out. Plain C++ so that a Win32 backend needs no Qt; the X11 program keeps its own
// table of US names in keys/ShortcutText instead.
class KeyNameSource {
public:
    virtual ~KeyNameSource() = default;
    // Empty when the layout has no key for the code, or no name for that key.
    virtual std::u16string name(int virtualKey) const = 0;
};

#pragma once

#include "platform/KeyNames.h"

// Key names as the active keyboard layout gives them: MapVirtualKeyW finds the key's scan code,
// GetKeyNameTextW its name.
class Win32KeyNames : public KeyNameSource {
public:
    std::u16string name(int virtualKey) const override;
};

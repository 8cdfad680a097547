#include "platform/KeyboardLevels.h"

#include "platform/x11/KeyboardMapping.h"

#include <QGuiApplication>

KeyLevels keyLevelsOf(std::uint32_t keycode, std::uint32_t state)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || keycode == 0 || keycode > 255)
        return {};
    // Read afresh: a press in the settings dialog is rare, and the layout may have changed since.
    const KeyboardMapping map(x11->connection());
    // XKB puts the keyboard group of the event in bits 13 and 14 of its state.
    return map.levelsOf(xcb_keycode_t(keycode), (state >> 13) & 3);
}

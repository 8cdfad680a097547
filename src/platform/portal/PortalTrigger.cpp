/*
 * Splits a 16-bit hot key code into key and modifier bits and spells it as text, going from
 * virtual key to keysym to Xlib's name.
 */
#include "platform/portal/PortalTrigger.h"

#include "platform/x11/VirtualKeys.h"

#include <X11/Xlib.h>

namespace {
constexpr std::uint16_t kKeyBits = 0x1FFF;
constexpr std::uint16_t kShift = 0x2000;
constexpr std::uint16_t kCtrl = 0x4000;
constexpr std::uint16_t kAlt = 0x8000;
}   // namespace

QString portalTrigger(std::uint16_t code)
{
    const std::uint32_t keysym = keysymOfVirtualKey(code & kKeyBits);
    // A table lookup in Xlib: no display needed.
    const char *name = keysym ? XKeysymToString(keysym) : nullptr;
    // Modifiers without a nameable key give an empty text, never a bare "CTRL+".
    if (!name)
        return {};
    QString key = QString::fromLatin1(name);
    if (key.size() == 1 && key.at(0).isLetter())
        key = key.toUpper();
    QString text;
    if (code & kCtrl)
        text += QStringLiteral("CTRL+");
    if (code & kAlt)
        text += QStringLiteral("ALT+");
    if (code & kShift)
        text += QStringLiteral("SHIFT+");
    return text + key;
}

#include "platform/HotKey.h"
#include "platform/portal/PortalHotKeyBackend.h"
#include "platform/x11/X11HotKeyBackend.h"

#include <QtGlobal>

// On a Wayland desktop our key grabs on XWayland see only keys typed into X11 programs; where
// the desktop's portal offers global shortcuts (KDE Plasma) the combination is bound there.
// Elsewhere (X11 sessions, GNOME, wlroots desktops) the X server's grabs serve.
std::unique_ptr<HotKeyBackend> createHotKeyBackend()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && PortalHotKeyBackend::available())
        return std::make_unique<PortalHotKeyBackend>();
    return std::make_unique<X11HotKeyBackend>();
}

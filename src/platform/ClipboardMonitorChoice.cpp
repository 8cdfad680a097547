// Which clipboard backend serves the session: the Wayland one where the compositor offers the
// data-control protocol (it would not tell X11 clients of a Wayland program's copy), else X11's
// (X11 sessions, and compositors such as mutter that pass every copy on to X11 by themselves).
#include "platform/ClipboardMonitor.h"
#include "platform/wayland/WaylandClipboardMonitor.h"
#include "platform/x11/X11ClipboardMonitor.h"

std::unique_ptr<ClipboardMonitor> createClipboardMonitor()
{
    if (std::unique_ptr<WaylandClipboardMonitor> wayland = WaylandClipboardMonitor::connect())
        return wayland;
    return std::make_unique<X11ClipboardMonitor>();
}

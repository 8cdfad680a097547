# An X11 program on XWayland that copies: a GTK window with an entry holding the given text,
# which it copies once the window has the focus (the compositor passes on only a focused X11
# window's copy). Prints "copied" then; ends when its standard input closes.
#   GDK_BACKEND=x11 python3 x11_copy_field.py TEXT
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

text = sys.argv[1]
window = Gtk.Window(title="x11-copy-field")
entry = Gtk.Entry()
entry.set_text(text)
window.add(entry)


def copy_when_focused(*_):
    if window.is_active() and not getattr(copy_when_focused, "done", False):
        copy_when_focused.done = True
        entry.select_region(0, -1)
        entry.copy_clipboard()
        print("copied", flush=True)
    return False


window.connect("notify::is-active", copy_when_focused)
window.show_all()
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, lambda *_: Gtk.main_quit() or False)
Gtk.main()

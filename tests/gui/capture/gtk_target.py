#!/usr/bin/python3
# A GTK 3 program for the capture to read: one focused widget holding a text in which "|" marks
# the caret and "[" "]" the selection (the marks are removed). GTK is always accessible.
#   gtk_target.py --widget entry|view|password|button|label --title T --text "Faktura 2018|000123"
# Prints "ready" once its window is active and the widget has the focus.
import argparse
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def unmark(marked):
    text, start, end = "", -1, -1
    for c in marked:
        if c in "|[":
            start = len(text)
        if c in "|]":
            end = len(text)
        if c not in "|[]":
            text += c
    return text, max(start, 0), max(end, 0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--widget", default="entry")
    parser.add_argument("--title", default="capture-target")
    parser.add_argument("--text", default="")
    args = parser.parse_args()
    text, start, end = unmark(args.text)   # offsets in code points, as GTK counts

    window = Gtk.Window(title=args.title)
    window.set_default_size(420, 160)
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    window.add(box)

    def place():
        pass

    if args.widget == "view":
        view = Gtk.TextView()
        buffer = view.get_buffer()
        buffer.set_text(text)
        focus = view

        def place():
            buffer.select_range(buffer.get_iter_at_offset(end), buffer.get_iter_at_offset(start))
    elif args.widget == "button":
        focus = Gtk.Button(label=text)
    elif args.widget == "label":
        focus = None
        box.pack_start(Gtk.Label(label=text), True, True, 0)
    else:
        entry = Gtk.Entry()
        entry.set_text(text)
        if args.widget == "password":
            entry.set_visibility(False)
        focus = entry

        def place():
            if start != end:
                entry.select_region(start, end)
            else:
                entry.set_position(start)

    if focus is not None:
        box.pack_start(focus, True, True, 0)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    window.present()
    if focus is not None:
        focus.grab_focus()

    def ready():
        if window.is_active() and (focus is None or focus.has_focus()):
            place()
            print("ready", flush=True)
            return False
        return True

    GLib.timeout_add(20, ready)
    Gtk.main()


if __name__ == "__main__":
    sys.exit(main())

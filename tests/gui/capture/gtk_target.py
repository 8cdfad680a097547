#!/usr/bin/python3
# A GTK 3 program for the capture to read: one focused widget holding a text in which "|" marks
# the caret and "[" "]" the selection (the marks are removed). GTK is always accessible.
#   gtk_target.py --widget entry|view|password|button|label --title T --text "Faktura 2018|000123"
# A text too long for the command line comes in a file instead: --text-file PATH (UTF-8).
# Prints "ready" once its window is active and the widget has the focus.
import argparse
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def unmark(marked):
    parts, length, start, end = [], 0, -1, -1
    for c in marked:
        if c in "|[":
            start = length
        if c in "|]":
            end = length
        if c not in "|[]":
            parts.append(c)
            length += 1
    return "".join(parts), max(start, 0), max(end, 0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--widget", default="entry")
    parser.add_argument("--title", default="capture-target")
    parser.add_argument("--text", default="")
    parser.add_argument("--text-file")
    args = parser.parse_args()
    marked = args.text
    if args.text_file:
        with open(args.text_file, encoding="utf-8") as f:
            marked = f.read()
    text, start, end = unmark(marked)   # offsets in code points, as GTK counts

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
        if args.widget == "view":
            # As programs hold a long text: scrolled, not a window as tall as the text.
            scrolled = Gtk.ScrolledWindow()
            scrolled.add(focus)
            box.pack_start(scrolled, True, True, 0)
        else:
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

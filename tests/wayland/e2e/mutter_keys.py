#!/usr/bin/python3
"""Real key presses in a headless mutter session, through mutter's own remote-desktop D-Bus API
(org.gnome.Mutter.RemoteDesktop): a session of it, once started, owns a virtual keyboard of the
seat. A headless mutter has no keyboard otherwise, so no Wayland window gets the keyboard focus
until that keyboard has sent its first key. No screen-cast session is needed for keys alone.
    mutter_keys.py ctrl+a ctrl+c
The keys go to the window that has the focus. The session, and with it the seat's keyboard, ends
with the process (or close()): run as a command, each call gives the focus anew before it types;
tests hold one MutterKeyboard for as long as their Wayland windows need the focus."""
import sys
import time

import gi

gi.require_version('Gdk', '3.0')
from gi.repository import Gdk, Gio, GLib  # noqa: E402

BUS_NAME = 'org.gnome.Mutter.RemoteDesktop'
SESSION_INTERFACE = 'org.gnome.Mutter.RemoteDesktop.Session'
MODIFIERS = {'ctrl': 'Control_L', 'control': 'Control_L', 'shift': 'Shift_L', 'alt': 'Alt_L',
             'super': 'Super_L'}


def keysym(name):
    """The X keysym of a key named as in a combination: a modifier, a character or a keysym name."""
    name = MODIFIERS.get(name.lower(), name)
    value = Gdk.keyval_from_name(name)
    if value in (0, Gdk.KEY_VoidSymbol) and len(name) == 1:
        value = Gdk.unicode_to_keyval(ord(name))
    if value in (0, Gdk.KEY_VoidSymbol):
        raise ValueError(f'no key named {name!r}')
    return value


class MutterKeyboard:
    """A started remote-desktop session of the running mutter and its virtual keyboard."""

    def __init__(self, timeout=10.0):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        deadline = time.monotonic() + timeout
        while not self._has_owner():
            if time.monotonic() > deadline:
                raise RuntimeError(f'{BUS_NAME} is not on the session bus')
            time.sleep(0.1)
        self.session = self._call(BUS_NAME, '/org/gnome/Mutter/RemoteDesktop', BUS_NAME,
                                  'CreateSession').unpack()[0]
        self._call(BUS_NAME, self.session, SESSION_INTERFACE, 'Start')
        # The seat has a keyboard, and windows get the focus, once the first key has come.
        self.tap('shift')

    def _call(self, name, path, interface, method, args=None):
        return self.bus.call_sync(name, path, interface, method, args, None, Gio.DBusCallFlags.NONE,
                                  5000, None)

    def _has_owner(self):
        return self._call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                          'NameHasOwner', GLib.Variant('(s)', (BUS_NAME,))).unpack()[0]

    def key(self, name, pressed):
        self._call(BUS_NAME, self.session, SESSION_INTERFACE, 'NotifyKeyboardKeysym',
                   GLib.Variant('(ub)', (keysym(name), pressed)))

    def tap(self, combination, pause=0.05):
        """Presses the keys of a combination such as "ctrl+a" in turn, then lets them go in the
        reverse order."""
        keys = combination.split('+')
        for name in keys:
            self.key(name, True)
        for name in reversed(keys):
            self.key(name, False)
        time.sleep(pause)

    def close(self):
        self._call(BUS_NAME, self.session, SESSION_INTERFACE, 'Stop')


def main(combinations):
    keyboard = MutterKeyboard()
    for combination in combinations:
        keyboard.tap(combination, pause=0.2)
    keyboard.close()


if __name__ == '__main__':
    main(sys.argv[1:])

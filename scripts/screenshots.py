#!/usr/bin/env python3
"""Walks the demo program through the windows the README shows and saves a picture of each, cropped
to its window (frame included) or windows. scripts/screenshots.sh runs it inside its throw-away
desktop, the demo already laid out:
    screenshots.py <program executable> <output folder>
Every step waits for what it shows (a window, a list's rows, the card page's colour) and then for
the screen to hold still, so that each run gives the same pictures."""
import datetime
import os
import subprocess
import sys
import time

from support.accessible import Atspi, GLib, MenuReader, accessible_app, find
from support.cardserver import CARD_COLOUR
from support.desktop import (active_window, close_menu, copy_text, pump, right_click_menu, tray_icons, wait_until,
                             window_geometry, windows_named, x_property, xdotool)
from support.screen import near, screenshot, share

YEAR = datetime.date.today().year
INVOICE = f'{YEAR}000123'     # an invoice of this year in the sample data
MISSING = f'{YEAR}999999'     # an invoice that is not there
COMPANY = '12345679'          # a company number with a valid check digit: its card page
TITLE = 'TarVel náhledy'
SETTINGS_TITLE = 'TarVel náhledy - nastavení'
PARTNER_TITLE = 'PDF doklad - vyhledat partnera'
ALERT_SIZE = (329, 100)
BOX_SIZE = (369, 117)
NARROWED = ['Novák s.r.o., Dlouhá 5, 11000, Praha 1', 'NOVOTNÝ, Hlavní 3, 60200, Brno',
            'Šťastný a syn, Nová 12, 37001, České Budějovice']
# Where the pointer waits while a picture is taken: over the bare desktop, away from every window
# the pictures show, so that no control is drawn hovered.
POINTER_REST = ('5', '400')


class Failed(Exception):
    pass


def need(value, what):
    if not value:
        raise Failed(what)
    return value


def our_windows(size):
    """Our visible windows titled like the program, of the given size (the alert and the input box
    share the title)."""
    return [w for w in windows_named(TITLE) if (window_geometry(w) or (0, 0, 0, 0))[2:] == size]


def framed(window):
    """(x, y, w, h) of a window with the window manager's frame around it."""
    x, y, w, h = need(window_geometry(window), 'the window went away')
    left, right, top, bottom = (x_property('_NET_FRAME_EXTENTS', window) + [0, 0, 0, 0])[:4]
    return x - left, y - top, w + left + right, h + top + bottom


def union(*rects):
    x0 = min(r[0] for r in rects)
    y0 = min(r[1] for r in rects)
    x1 = max(r[0] + r[2] for r in rects)
    y1 = max(r[1] + r[3] for r in rects)
    return x0, y0, x1 - x0, y1 - y0


def grab(rect):
    """The raw RGB bytes of a part of the screen."""
    x, y, w, h = rect
    return subprocess.run(['import', '-window', 'root', '-crop', f'{w}x{h}+{x}+{y}', '+repage', '-depth', '8', 'rgb:-'],
                          check=True, capture_output=True).stdout


def still(rect, timeout=10):
    """The part of the screen once it shows the same pixels three times in a row, 0.2 s apart (a page
    still rendering, a window fading in). A text field's blinking caret never holds still: then
    the darker of the two pictures it alternates between, the one with the caret, so that every
    run picks the same."""
    seen, previous, same = [], None, 0
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        now = grab(rect)
        same = same + 1 if now == previous else 0
        if same >= 2:
            return now
        previous = now
        seen.append(now)
        pump(0.2)
    distinct = set(seen[-8:])
    if len(distinct) != 2:
        print(f'note: {rect} kept changing; taken as it was', file=sys.stderr)
        return seen[-1]
    return min(distinct, key=sum)


def save(out, name, rect, border=False):
    """Saves the part of the screen as a PNG without time stamps, so that a run that saw the same
    pixels writes the same file; a window without a frame of its own gets a thin grey one, to stand
    apart from a white page."""
    x, y, w, h = rect
    pixels = still(rect)
    path = os.path.join(out, name)
    frame = ['-bordercolor', '#8c8c8c', '-border', '1'] if border else []
    subprocess.run(['convert', '-size', f'{w}x{h}', '-depth', '8', 'rgb:-', *frame, '-strip',
                    '-define', 'png:exclude-chunks=date,time', '-define', 'png:compression-level=9', path],
                   input=pixels, check=True)
    print(f'{name}: {w}x{h}, {os.path.getsize(path) // 1024} KiB')


def rest_pointer():
    xdotool('mousemove', *POINTER_REST)


def click(x, y):
    xdotool('mousemove', str(x), str(y), 'click', '1')


def find_named(node, role, name, depth=0):
    """The first widget of the role and name at or below the node, or None."""
    if node is None or depth > 12:
        return None
    try:
        if node.get_role_name() == role and node.get_name() == name:
            return node
        for i in range(node.get_child_count()):
            hit = find_named(node.get_child_at_index(i), role, name, depth + 1)
            if hit is not None:
                return hit
    except GLib.Error:
        pass
    return None


def table_rows(app):
    """The texts of the first list's rows of the program, or None while it cannot be read."""
    try:
        table = find(app, 'table')
        if table is None:
            return None
        count = Atspi.Table.get_n_rows(table)
        cells = [Atspi.Table.get_accessible_at(table, r, 0) for r in range(count)]
        return None if None in cells else [cell.get_name() for cell in cells]
    except GLib.Error:
        return None


def showing(node):
    try:
        return node is not None and node.get_state_set().contains(Atspi.StateType.SHOWING)
    except GLib.Error:
        return False


class Walk:
    def __init__(self, program, out):
        self.out = out
        # Made before the program starts: the program learns of the menu reader's listener when it
        # joins the accessibility bus.
        self.menu = MenuReader()
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1')
        self.process = subprocess.Popen([program], env=env)

    def ready(self):
        """Waits for the tray icon and for the program on the accessibility bus."""
        need(wait_until(lambda: len(tray_icons(self.process.pid)) == 1, timeout=20), 'no tray icon')
        self.icon = tray_icons(self.process.pid)[0]
        self.app = need(wait_until(lambda: accessible_app(self.process.pid), timeout=10),
                        'the program is not on the accessibility bus')
        rest_pointer()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def choose(self, caption):
        """Chooses a tray menu item by the keyboard. On a busy machine the menu may open too late
        for the keys; then it is closed and opened again."""
        for _ in range(3):
            if self.menu.choose(self.icon, caption):
                return
            seen = [item.get_name() for item in self.menu.focused]
            print(f'note: "{caption}" was not reached (the menu focused {seen}); again', file=sys.stderr)
            self.menu.close()
            pump(0.5)
        raise Failed(f'"{caption}" was not chosen')

    def preview(self):
        copy_text(INVOICE)
        window = need(wait_until(lambda: windows_named('Form3'), timeout=20), 'no preview window')[0]
        pump(1.0)
        self.save('preview.png', window_geometry(window), border=True)

    def company_card(self):
        copy_text(COMPANY)
        # The first card loads the browser engine; the page is the card server's colour.
        window = need(wait_until(lambda: windows_named('Form3'), timeout=20), 'no preview window')[0]
        rect = window_geometry(window)
        need(wait_until(lambda: share(screenshot(*rect), near(CARD_COLOUR)) > 0.3, timeout=90, step=0.5),
             'the card page did not appear')
        self.save('company-card.png', rect, border=True)
        # "zavřít" at the top right of the window.
        x, y, w, _ = rect
        click(x + w - 11 - 40, y + 5 + 17)
        need(wait_until(lambda: not windows_named('Form3'), timeout=10), 'the preview did not close')
        rest_pointer()

    def tray_menu(self):
        opened = need(right_click_menu(self.icon, self.process.pid), 'the tray menu did not open')
        menu = opened[1]
        panels = [w for w in xdotool('search', '--onlyvisible', '--class', 'trayer', check=False).stdout.split()
                  if window_geometry(w)]
        panel = max((window_geometry(w) for w in panels), key=lambda g: g[2] * g[3])
        pump(0.5)
        self.save('tray-menu.png', union(panel, window_geometry(menu)))
        need(close_menu(menu, self.process.pid), 'the tray menu stayed open')
        rest_pointer()

    def alert_and_input_box(self):
        copy_text(MISSING)
        alert = need(wait_until(lambda: our_windows(ALERT_SIZE), timeout=20), 'no alert')[0]
        x, y, w, h = window_geometry(alert)
        # The pointer over the alert keeps it; at its edge it covers nothing of the message.
        xdotool('mousemove', str(x + w - 3), str(y + h - 3))
        pump(0.6)
        self.save('alert.png', (x, y, w, h), border=True)
        # Its message clicked opens the input box with the number to correct.
        click(x + 100, y + 45)
        box = need(wait_until(lambda: our_windows(BOX_SIZE), timeout=10), 'the input box did not open')[0]
        need(wait_until(lambda: active_window() == box, timeout=5), 'the input box has not the focus')
        rest_pointer()
        self.save('input-box.png', framed(box))
        xdotool('key', 'Escape')
        if not wait_until(lambda: not our_windows(BOX_SIZE), timeout=3):
            bx, by, _, _ = window_geometry(box)
            click(bx + 272 + 37, by + 72 + 12)  # "storno"
        need(wait_until(lambda: not our_windows(BOX_SIZE), timeout=5), 'the input box stayed')
        rest_pointer()

    def partner_search(self):
        self.choose('vyhledat firmu')
        window = need(wait_until(lambda: windows_named(PARTNER_TITLE), timeout=10), 'no partner search')[0]
        need(wait_until(lambda: active_window() == window, timeout=5), 'the partner search has not the focus')
        need(wait_until(lambda: len(table_rows(self.app) or []) == 6, timeout=10), 'the list did not fill')
        xdotool('mousemove', '--window', window, '300', '34', 'click', '1')
        pump(0.2)
        xdotool('type', '--delay', '80', 'nov')
        need(wait_until(lambda: table_rows(self.app) == NARROWED, timeout=10), 'the list did not narrow')
        rest_pointer()
        pump(0.5)
        self.save('partner-search.png', framed(window))
        xdotool('mousemove', '--window', window, str(425 + 57), str(298 + 12), 'click', '1')  # "storno"
        need(wait_until(lambda: not windows_named(PARTNER_TITLE), timeout=5), 'the partner search stayed')
        rest_pointer()

    def settings_capture(self):
        self.choose('nastavení aplikace')
        dialog = need(wait_until(lambda: windows_named(SETTINGS_TITLE), timeout=10), 'no settings dialog')[0]
        need(wait_until(lambda: active_window() == dialog, timeout=5), 'the settings dialog has not the focus')
        custom = need(wait_until(lambda: find_named(self.app, 'radio button', 'vlastní'), timeout=10),
                      'no "vlastní" choice')
        box = Atspi.Component.get_extents(custom, Atspi.CoordType.SCREEN)
        click(box.x + 8, box.y + box.height // 2)
        need(wait_until(lambda: showing(find_named(self.app, 'label', 'Stiskněte kombinaci kláves!')), timeout=5),
             'the dialog does not wait for keys')
        rest_pointer()
        self.save('settings-capture.png', framed(dialog))

    def save(self, name, rect, border=False):
        save(self.out, name, rect, border)


def main():
    program, out = sys.argv[1], sys.argv[2]
    walk = Walk(program, out)
    try:
        walk.ready()
        walk.preview()
        walk.company_card()
        walk.tray_menu()
        walk.alert_and_input_box()
        walk.partner_search()
        walk.settings_capture()
    except Failed as e:
        print(f'screenshots: {e}', file=sys.stderr)
        return 1
    finally:
        walk.stop()
    return 0


if __name__ == '__main__':
    sys.exit(main())

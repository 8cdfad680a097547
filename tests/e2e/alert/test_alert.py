"""The not-found alert and the input box as a user meets them: the built program from a throw-away
folder with a seeded local MariaDB, on the test session's desktop (window manager, tray host,
compositor)."""
import datetime
import os
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'app'))
from desktop import (MenuReader, ProgramFolder, copy_text, pump, tray_icons, wait_until,  # noqa: E402
                     window_geometry, xdotool)
from localdb import LocalDbTestCase  # noqa: E402

import gi  # noqa: E402

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, GLib  # noqa: E402

YEAR = datetime.date.today().year
FOUND = f'{YEAR}000123'       # an invoice of this year in the seed
MISSING = f'{YEAR}000777'     # none such
TITLE = 'TarVel náhledy'
ALERT_SIZE = (329, 100)
BOX_SIZE = (369, 117)
# Invoices watched, preview window, clipboard activation.
SWITCHES = 'CheckBox1_Checked=True\nRadioGroup1_ItemIndex=1\nRadioGroup2_ItemIndex=1\nRadioGroup3_ItemIndex=1\n'


def read_bytes(path):
    try:
        with open(path, 'rb') as f:
            return f.read()
    except FileNotFoundError:
        return None


def our_windows(size):
    """Our visible windows titled like the program, of the given size (the alert and the box share
    the title)."""
    r = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', f'^{TITLE}$'], capture_output=True, text=True)
    return [w for w in r.stdout.split() if (window_geometry(w) or (0, 0, 0, 0))[2:] == size]


def work_area():
    out = subprocess.run(['xprop', '-root', '_NET_WORKAREA'], capture_output=True, text=True).stdout
    x, y, w, h = (int(v) for v in out.split('=')[1].split(',')[:4])
    return x, y, w, h


def active_window():
    r = subprocess.run(['xdotool', 'getactivewindow'], capture_output=True, text=True)
    return r.stdout.strip()


def box_field_text():
    """The input box's text field, read through the accessibility bus."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_name() != 'mirvaklon':
            continue
        todo = [app]
        try:
            while todo:
                node = todo.pop()
                if node is None:  # a widget that went away while the tree was walked
                    continue
                if node.get_role_name() == 'text':
                    return Atspi.Text.get_text(node, 0, -1)
                todo.extend(node.get_child_at_index(j) for j in range(node.get_child_count()))
        except GLib.Error:
            pass  # the same, noticed by the bus; the caller asks again
    return None


class OtherProgram:
    """Another program's window with the keyboard focus: the window the user works in."""

    def __init__(self):
        self.process = subprocess.Popen(['xmessage', '-title', 'jine okno', '-geometry', '+80+300', 'jiný program'])
        found = subprocess.run(['xdotool', 'search', '--sync', '--onlyvisible', '--name', '^jine okno$'],
                               capture_output=True, text=True, timeout=10).stdout.split()
        self.window = found[0]
        xdotool('windowactivate', '--sync', self.window)

    def stop(self):
        self.process.kill()
        self.process.wait()


class AlertAndInputBox(LocalDbTestCase):
    def setUp(self):
        self.menu = MenuReader()
        self.folder = ProgramFolder(self.db.settings() + SWITCHES)
        self.folder.start()
        self.assertTrue(wait_until(lambda: len(tray_icons()) == 1, timeout=10), 'tray icon did not appear')
        self.pointer_away()

    def tearDown(self):
        self.folder.stop()
        wait_until(lambda: not tray_icons(), timeout=5)

    @staticmethod
    def pointer_away():
        xdotool('mousemove', '400', '500')

    def alert(self, timeout=10):
        found = wait_until(lambda: our_windows(ALERT_SIZE), timeout=timeout)
        self.assertTrue(found, 'no alert appeared')
        self.assertEqual(len(found), 1, 'more than one alert')
        return found[0]

    def last_entry(self):
        self.assertTrue(self.menu.open_tray_menu(tray_icons()[0]))
        items = self.menu.items()
        self.menu.close()
        return [item for item in items if item[0].startswith('poslední')][0]

    def test_a_missing_invoice_alerts_without_the_focus_and_its_message_opens_the_box_to_correct_it(self):
        other = OtherProgram()
        self.addCleanup(other.stop)
        self.assertTrue(wait_until(lambda: active_window() == other.window))

        copy_text(MISSING)
        alert = self.alert()
        ax, ay, aw, ah = work_area()
        self.assertEqual(window_geometry(alert), (ax + aw - 329, ay + ah - 100, 329, 100), 'not in the bottom-right corner')
        pump(0.5)
        self.assertEqual(active_window(), other.window, 'the alert took the focus')
        self.assertEqual(self.last_entry(), ('poslední:', False))

        # The menu reading moved the pointer; a new miss, then its message clicked.
        copy_text(f'{YEAR}000778')
        pump(0.3)
        alert = self.alert()
        x, y, _, _ = window_geometry(alert)
        xdotool('mousemove', str(x + 100), str(y + 45), 'click', '1')
        box = wait_until(lambda: our_windows(BOX_SIZE), timeout=10)
        self.assertTrue(box, 'the input box did not open')
        self.assertEqual(our_windows(ALERT_SIZE), [], 'the alert stayed')
        self.assertTrue(wait_until(lambda: active_window() == box[0], timeout=5), 'the box has not the focus')
        self.assertEqual(wait_until(box_field_text, timeout=5), f'{YEAR}000778')

        # The whole text is selected: typing replaces it. Tab, Tab and space press "OK".
        xdotool('type', '--delay', '30', FOUND)
        self.assertTrue(wait_until(lambda: box_field_text() == FOUND, timeout=5), box_field_text())
        xdotool('key', '--delay', '50', 'Tab', 'Tab', 'space')
        self.assertTrue(wait_until(lambda: not our_windows(BOX_SIZE), timeout=5), 'the box stayed open')

        expected = self.db.blob(f"select obsah from firma_a.doklady where typ = 6 and cislodokladu = '{FOUND}'")
        path = os.path.join(self.folder.path, 'fa.pdf')
        self.assertTrue(wait_until(lambda: read_bytes(path) == expected, timeout=10),
                        'fa.pdf did not appear with the stored bytes')
        self.assertEqual(our_windows(ALERT_SIZE), [], 'an alert remained')
        self.assertEqual(self.last_entry(), (f'poslední: {FOUND}', True))

    def test_the_alert_leaves_by_itself_after_about_four_seconds_and_stays_under_the_pointer(self):
        copy_text(MISSING)
        self.alert()
        began = time.monotonic()
        self.assertTrue(wait_until(lambda: not our_windows(ALERT_SIZE), timeout=8), 'the alert stayed')
        shown = time.monotonic() - began
        # Shown 0.25 + 3 + 0.5 s; the margins allow for a busy machine noticing late.
        self.assertGreater(shown, 3.0)
        self.assertLess(shown, 5.5)

        copy_text(f'{YEAR}000778')
        x, y, _, _ = window_geometry(self.alert())
        pump(1.0)
        xdotool('mousemove', str(x + 30), str(y + 10))
        pump(5.0)
        self.assertTrue(our_windows(ALERT_SIZE), 'the alert left under the pointer')
        self.pointer_away()
        left = time.monotonic()
        self.assertTrue(wait_until(lambda: not our_windows(ALERT_SIZE), timeout=3), 'the alert stayed')
        self.assertLess(time.monotonic() - left, 1.5)
        self.assertIsNone(self.folder.process.poll())


if __name__ == '__main__':
    unittest.main(verbosity=2)

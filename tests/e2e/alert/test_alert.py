"""The not-found alert and the input box as a user meets them: the built program from a throw-away
folder with a seeded local MariaDB, on the test session's desktop (window manager, tray host,
compositor)."""
import datetime
import os
import subprocess
import time
import unittest

from support.accessible import field_text
from support.desktop import (active_window, copy_text, pump, wait_until, window_geometry, windows_named,
                             work_area, xdotool)
from support.localdb import LocalDbTestCase
from support.program import read_bytes

YEAR = datetime.date.today().year
FOUND = f'{YEAR}000123'       # an invoice of this year in the seed
MISSING = f'{YEAR}000777'     # none such
TITLE = 'TarVel náhledy'
ALERT_SIZE = (329, 100)
BOX_SIZE = (369, 117)
# Invoices watched, preview window, clipboard activation.
SWITCHES = 'CheckBox1_Checked=True\nRadioGroup1_ItemIndex=1\nRadioGroup2_ItemIndex=1\nRadioGroup3_ItemIndex=1\n'


def our_windows(size):
    """Our visible windows titled like the program, of the given size (the alert and the box share
    the title)."""
    return [w for w in windows_named(TITLE) if (window_geometry(w) or (0, 0, 0, 0))[2:] == size]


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
        super().setUp()
        self.program = self.started(self.db.settings(switches=SWITCHES))
        self.pointer_away()

    @staticmethod
    def pointer_away():
        xdotool('mousemove', '400', '500')

    def alert(self, timeout=10):
        found = wait_until(lambda: our_windows(ALERT_SIZE), timeout=timeout)
        self.assertTrue(found, 'no alert appeared')
        self.assertEqual(len(found), 1, 'more than one alert')
        return found[0]

    def box_field_text(self):
        return field_text(self.program.process.pid)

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
        self.assertEqual(self.menu.last_entry(), ('poslední:', False))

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
        self.assertEqual(wait_until(self.box_field_text, timeout=5), f'{YEAR}000778')

        # The whole text is selected: typing replaces it. Tab, Tab and space press "OK".
        xdotool('type', '--delay', '30', FOUND)
        self.assertTrue(wait_until(lambda: self.box_field_text() == FOUND, timeout=5), self.box_field_text())
        xdotool('key', '--delay', '50', 'Tab', 'Tab', 'space')
        self.assertTrue(wait_until(lambda: not our_windows(BOX_SIZE), timeout=5), 'the box stayed open')

        expected = self.db.blob(f"select obsah from firma_a.doklady where typ = 6 and cislodokladu = '{FOUND}'")
        path = os.path.join(self.program.path, 'fa.pdf')
        self.assertTrue(wait_until(lambda: read_bytes(path) == expected, timeout=10),
                        'fa.pdf did not appear with the stored bytes')
        self.assertEqual(our_windows(ALERT_SIZE), [], 'an alert remained')
        self.assertEqual(self.menu.last_entry(), (f'poslední: {FOUND}', True))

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
        self.assertIsNone(self.program.process.poll())


if __name__ == '__main__':
    unittest.main(verbosity=2)

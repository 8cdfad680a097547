"""The program while its settings dialog is open: copied numbers still reach it, and the windows they
bring (preview window, alert, input box) take the user's clicks and keys; the settings command
again and the exit from the tray menu. The built program from a throw-away folder with a seeded
local MariaDB."""
import datetime
import unittest

from support.accessible import Atspi, GLib, accessible_app, find
from support.desktop import (active_window, copy_text, pump, tray_icons, wait_until, window_geometry, windows_named,
                             xdotool)
from support.localdb import LocalDbTestCase

YEAR = datetime.date.today().year
FOUND = f'{YEAR}000123'       # an invoice of this year in the seed
MISSING = f'{YEAR}000777'     # none such
SETTINGS_TITLE = 'TarVel náhledy - nastavení'
TITLE = 'TarVel náhledy'
ALERT_SIZE = (329, 100)
BOX_SIZE = (369, 117)
# Invoices watched, preview window, the input box, clipboard activation.
SWITCHES = ('CheckBox1_Checked=True\nCheckBox3_Checked=False\nCheckBox4_Checked=True\nRadioGroup1_ItemIndex=1\n'
            'RadioGroup2_ItemIndex=1\nRadioGroup3_ItemIndex=1\n')


def our_windows(size):
    """Our visible windows titled like the program, of the given size (the alert and the box share
    the title)."""
    return [w for w in windows_named(TITLE) if (window_geometry(w) or (0, 0, 0, 0))[2:] == size]


def box_field_text(pid):
    """The text of the input box's field (the settings dialog has a field too), or None while there
    is no box or it cannot be read."""
    try:
        app = accessible_app(pid)
        for i in range(app.get_child_count() if app is not None else 0):
            window = app.get_child_at_index(i)
            if window is not None and window.get_name() == TITLE:
                field = find(window, 'text')
                if field is not None:
                    return Atspi.Text.get_text(field, 0, -1)
    except GLib.Error:  # a window that went away meanwhile; the caller asks again
        pass
    return None


class WhileTheSettingsAreOpen(LocalDbTestCase):
    def setUp(self):
        super().setUp()
        self.program = self.started(self.db.settings(switches=SWITCHES))
        self.choose('nastavení aplikace')
        found = wait_until(lambda: windows_named(SETTINGS_TITLE), timeout=10)
        self.assertTrue(found, 'the settings dialog did not open')
        self.dialog = found[0]
        xdotool('mousemove', '300', '500')

    def choose(self, caption):
        self.assertTrue(self.menu.choose(tray_icons()[0], caption), f'"{caption}" was not chosen')

    def assert_dialog_still_open(self):
        self.assertEqual(windows_named(SETTINGS_TITLE), [self.dialog])
        self.assertIsNone(self.program.process.poll())

    def test_a_copied_invoice_shows_its_preview_whose_button_closes_it(self):
        copy_text(FOUND)
        windows = wait_until(lambda: windows_named('Form3'), timeout=10)
        self.assertEqual(len(windows), 1, 'no preview window')
        x, y, w, _ = wait_until(lambda: window_geometry(windows[0]))
        pump(0.5)
        # "zavřít" at the top right of the window.
        xdotool('mousemove', str(x + w - 11 - 40), str(y + 5 + 17), 'click', '1')
        self.assertTrue(wait_until(lambda: not windows_named('Form3'), timeout=5), 'zavřít did not close the preview')
        self.assert_dialog_still_open()

    def test_a_misses_alert_takes_a_click_and_the_box_it_opens_takes_typing(self):
        copy_text(MISSING)
        alert = wait_until(lambda: our_windows(ALERT_SIZE), timeout=10)
        self.assertEqual(len(alert), 1, 'no alert')
        x, y, _, _ = window_geometry(alert[0])
        xdotool('mousemove', str(x + 100), str(y + 45), 'click', '1')
        box = wait_until(lambda: our_windows(BOX_SIZE), timeout=10)
        self.assertTrue(box, 'the message click opened no input box')
        self.assertTrue(wait_until(lambda: active_window() == box[0], timeout=5), 'the box has not the focus')
        self.assertEqual(wait_until(lambda: box_field_text(self.program.process.pid), timeout=5), MISSING)

        xdotool('type', '--delay', '30', FOUND)
        self.assertTrue(wait_until(lambda: box_field_text(self.program.process.pid) == FOUND, timeout=5),
                        'the box took no keys')
        xdotool('key', '--delay', '50', 'Tab', 'Tab', 'space')
        self.assertTrue(wait_until(lambda: not our_windows(BOX_SIZE), timeout=5), 'OK did not close the box')
        self.assertEqual(len(wait_until(lambda: windows_named('Form3'), timeout=10)), 1,
                         'the typed number showed no preview')
        self.assert_dialog_still_open()

    def test_the_command_again_opens_no_second_dialog_and_the_exit_saves_the_open_one(self):
        self.choose('nastavení aplikace')
        pump(1.0)
        self.assert_dialog_still_open()

        # "Sledovat číslo objednávky" ticked, then the program ended from the tray menu.
        xdotool('mousemove', '--window', self.dialog, '100', '161', 'click', '1')
        pump(0.3)
        self.choose('ukončit aplikaci')
        self.assertEqual(self.program.process.wait(timeout=15), 0)
        self.assertIn('CheckBox3_Checked=True', self.program.read_ini())


if __name__ == '__main__':
    unittest.main(verbosity=2)

"""The built program as a user meets it: start, tray icon and menu, settings at first start,
clipboard and hot key, exit, single instance."""
import os
import subprocess
import time
import unittest

from support.desktop import (KeyGrabber, copy_image, copy_text, pump, tray_icons, visible_windows, wait_until,
                             window_geometry, windows_named, xdotool)
from support.program import ProgramTestCase

CONFIGURED = '[TForm4]\nEdit1_Text=12345679\nCheckBox2_Checked=True\nRadioGroup3_ItemIndex=1\n'
SETTINGS_TITLE = 'TarVel náhledy - nastavení'


def shown_windows(pid):
    """The title of every window of the process on the screen but its tray icon, which the tray
    host shows: an error box or any other window, whatever its title."""
    icons = set(tray_icons(pid))
    titles = []
    for window in visible_windows(pid):
        geometry = window_geometry(window)
        if geometry is None or geometry in icons:
            continue
        titles.append(xdotool('getwindowname', window, check=False).stdout.strip())
    return sorted(titles)


class TrayShell(ProgramTestCase):
    def test_first_start_opens_the_settings_and_their_closing_writes_every_key(self):
        f = self.program_folder()
        f.start()
        dialog = wait_until(lambda: windows_named(SETTINGS_TITLE), timeout=10)
        self.assertTrue(dialog, 'the settings dialog did not open at the first start')
        self.assertEqual(len(tray_icons()), 1)
        self.assertIsNone(f.read_ini())
        xdotool('mousemove', '--window', dialog[0], '120', '17', 'click', '1')
        xdotool('type', '--delay', '20', '87654321')
        xdotool('windowactivate', '--sync', dialog[0])
        xdotool('key', 'alt+F4')
        self.assertTrue(wait_until(lambda: not windows_named(SETTINGS_TITLE)), 'the dialog did not close')
        ini = wait_until(f.read_ini)
        self.assertIsNotNone(ini)
        for key in ('FormVersion=0', 'CheckBox1_Checked=False', 'CheckBox2_Checked=True', 'CheckBox3_Checked=False',
                    'RadioGroup1_ItemIndex=1', 'RadioGroup2_ItemIndex=1', 'RadioGroup3_ItemIndex=1',
                    'CheckBox4_Checked=False', 'Edit1_Text=87654321', 'CheckBox5_Checked=False',
                    '[TForm4.RadioGroup3_Items]', 'Count=3', 'Item0=CTRL+ALT+O', 'Item1=CTRL+C (schránka)',
                    'Item2=vlastní'):
            self.assertIn(key, ini)
        self.assertIsNone(f.process.poll(), 'the program ended after the dialog closed')

    def test_second_start_ends_at_once_and_a_copy_elsewhere_runs_on_its_own(self):
        f = self.started(CONFIGURED)
        began = time.monotonic()
        self.assertEqual(f.run_again(), 0)
        self.assertLess(time.monotonic() - began, 3)
        self.assertIsNone(f.process.poll())
        self.assertEqual(len(tray_icons()), 1)

        other = self.program_folder(CONFIGURED)
        other.start()
        self.assertTrue(wait_until(lambda: len(tray_icons()) == 2, timeout=10))
        self.assertIsNone(other.process.poll())

        # A crashed instance leaves nothing behind that blocks the next start.
        f.process.kill()
        f.process.wait()
        f.start()
        self.assertTrue(wait_until(lambda: len(tray_icons()) == 2, timeout=10))
        self.assertIsNone(f.process.poll())

    def test_tray_menu_lists_its_items_and_exit_stores_the_hot_key(self):
        f = self.started(CONFIGURED)
        self.assertTrue(self.menu.open_tray_menu(tray_icons()[0]), 'the tray menu did not open')
        self.assertEqual(self.menu.items(), [
            ('TarVel náhledy', True), ('vyhledat firmu', True), ('nastavení aplikace', True),
            ('stručný popis', True), ('poslední: ', False), ('ukončit aplikaci', True)])
        # From the first item up to the last one, chosen with the keyboard.
        xdotool('key', 'Up', 'Return')
        self.assertEqual(f.process.wait(timeout=10), 0)
        self.assertIn('[TForm1]', f.read_ini())
        self.assertIn('Hotkey=49231', f.read_ini())
        self.assertEqual(tray_icons(), [])

    def test_copied_text_reaches_the_resolver_trimmed_and_a_picture_does_not(self):
        f = self.started(CONFIGURED)
        copy_text(' 12345679\n')
        pump(0.5)
        self.assertIn(('poslední: 12345679', True), self.menu.read())

        png = os.path.join(f.path, 'obrazek.png')
        subprocess.run(['convert', '-size', '8x8', 'xc:red', png], check=True)
        copy_image(png)
        pump(0.5)
        self.assertIn(('poslední: 12345679', True), self.menu.read())

    def test_the_icon_comes_back_when_the_tray_host_restarts(self):
        f = self.started(CONFIGURED)
        subprocess.run(['pkill', '-x', 'trayer'])
        self.assertTrue(wait_until(lambda: not tray_icons(), timeout=5))
        subprocess.Popen(['trayer', '--edge', 'top', '--align', 'right', '--widthtype', 'pixel', '--width', '200',
                          '--height', '32', '--transparent', 'false'],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertTrue(wait_until(lambda: len(tray_icons()) == 1, timeout=10), 'the icon did not come back')
        self.assertIsNone(f.process.poll())

    def test_a_hot_key_held_by_another_program_is_not_granted_and_not_reported(self):
        grabber = KeyGrabber('o', KeyGrabber.ControlMask | KeyGrabber.Mod1Mask)
        try:
            f = self.started(CONFIGURED.replace('RadioGroup3_ItemIndex=1', 'RadioGroup3_ItemIndex=0'))
            pump(1.0)
            self.assertEqual(shown_windows(f.process.pid), [], 'a window appeared')
            self.assertIsNone(f.process.poll())
        finally:
            grabber.release()


if __name__ == '__main__':
    unittest.main(verbosity=2)

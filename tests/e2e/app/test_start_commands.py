"""A later start of the running program with a command, for desktops where neither the hot key nor
the tray reaches it (GNOME on Wayland: a custom shortcut runs "mirvaklon --activate"): the running
instance acts, the later start ends with exit code 0."""
import datetime
import os
import subprocess
import sys
import unittest

from support.desktop import KeyGrabber, pump, tray_icons, wait_until, windows_named
from support.localdb import LocalDbTestCase
from support.program import read_bytes

YEAR = datetime.date.today().year
SETTINGS_TITLE = 'TarVel náhledy - nastavení'
GTK_TARGET = os.path.join(os.path.dirname(__file__), '..', '..', 'gui', 'capture', 'gtk_target.py')
# Invoices watched, documents in the system's application (none is started: the file is enough).
SWITCHES = 'CheckBox1_Checked=True\nCheckBox3_Checked=True\nRadioGroup2_ItemIndex=0\n'
HOT_KEY = SWITCHES + 'RadioGroup3_ItemIndex=0\n'
CLIPBOARD = SWITCHES + 'RadioGroup3_ItemIndex=1\n'


class StartCommands(LocalDbTestCase):
    def command(self, folder, argument):
        """A later start of the folder's program with the argument; its exit code."""
        return subprocess.run([os.path.join(folder.path, 'mirvaklon'), argument], timeout=10,
                              capture_output=True).returncode

    def field(self, text):
        """A GTK program in front with the caret in an entry holding the text."""
        target = subprocess.Popen([sys.executable, GTK_TARGET, '--widget', 'entry', '--title', 'start-command-target',
                                   '--text', text], stdout=subprocess.PIPE, text=True)
        self.addCleanup(target.wait)
        self.addCleanup(target.kill)
        self.assertEqual(target.stdout.readline().strip(), 'ready')

    def test_activate_reads_the_focused_field_even_when_the_desktop_holds_the_hot_key(self):
        # As GNOME holds Ctrl+Alt+O for the custom shortcut that runs the command.
        grabber = KeyGrabber('o', KeyGrabber.ControlMask | KeyGrabber.Mod1Mask)
        self.addCleanup(grabber.release)
        folder = self.started(self.db.settings(switches=HOT_KEY))
        self.field(f'Faktura {YEAR}|000123')
        self.assertEqual(self.command(folder, '--activate'), 0)
        expected = self.db.blob(f"select obsah from firma_a.doklady where typ = 6 and cislodokladu = '{YEAR}000123'")
        path = os.path.join(folder.path, 'fa.pdf')
        self.assertTrue(wait_until(lambda: read_bytes(path) == expected, timeout=10), 'the invoice was not written')

    def test_activate_does_nothing_while_the_clipboard_is_the_activation(self):
        folder = self.started(self.db.settings(switches=CLIPBOARD))
        self.field(f'Faktura {YEAR}|000123')
        self.assertEqual(self.command(folder, '--activate'), 0)
        pump(2.0)
        self.assertFalse(os.path.exists(os.path.join(folder.path, 'fa.pdf')))
        self.assertIsNone(folder.process.poll())

    def test_settings_opens_the_dialog_and_quit_ends_the_program_as_its_menu_does(self):
        folder = self.started(self.db.settings(switches=CLIPBOARD))
        self.assertEqual(self.command(folder, '--settings'), 0)
        self.assertTrue(wait_until(lambda: windows_named(SETTINGS_TITLE), timeout=10), 'the dialog did not open')
        # Again while open: it stays one dialog.
        self.assertEqual(self.command(folder, '--settings'), 0)
        pump(0.5)
        self.assertEqual(len(windows_named(SETTINGS_TITLE)), 1)

        self.assertEqual(self.command(folder, '--quit'), 0)
        self.assertEqual(folder.process.wait(timeout=10), 0)
        ini = folder.read_ini()
        # The end's writes: the open dialog's values and the hot key code.
        self.assertIn('Hotkey=49231', ini)
        self.assertIn('RadioGroup3_ItemIndex=1', ini)
        self.assertTrue(wait_until(lambda: not tray_icons(), timeout=5))

    def test_without_a_running_instance(self):
        folder = self.program_folder(self.db.settings(switches=CLIPBOARD))
        # --quit starts nothing.
        self.assertEqual(self.command(folder, '--quit'), 0)
        self.assertEqual(tray_icons(), [])
        # --settings starts the program and opens the dialog.
        folder.process = subprocess.Popen([os.path.join(folder.path, 'mirvaklon'), '--settings'],
                                          env=dict(os.environ, QTWEBENGINE_DISABLE_SANDBOX='1'))
        self.assertTrue(wait_until(lambda: len(tray_icons()) == 1, timeout=10))
        self.assertTrue(wait_until(lambda: windows_named(SETTINGS_TITLE), timeout=10), 'the dialog did not open')
        # A later start without a command still ends at once.
        self.assertEqual(folder.run_again(), 0)
        self.assertEqual(self.command(folder, '--quit'), 0)
        self.assertEqual(folder.process.wait(timeout=10), 0)


if __name__ == '__main__':
    unittest.main(verbosity=2)

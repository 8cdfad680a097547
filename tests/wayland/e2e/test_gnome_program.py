"""The built program in a headless GNOME compositor (mutter) session, itself on XWayland: mutter
has no clipboard protocol for other programs, so the program watches the X11 clipboard, which
mutter keeps in step with the Wayland one; GNOME's portal has no global shortcuts, so a custom
shortcut of the desktop runs "mirvaklon --activate", and the running program acts on its hot key.
Keys reach Wayland programs through mutter's remote-desktop API (mutter_keys.py), whose virtual
keyboard also gives the headless seat the keyboard without which no Wayland window gets the focus."""
import os
import subprocess
import unittest

from support.desktop import pump, wait_until, windows_named
from mutter_keys import MutterKeyboard
from wayland_desktop import CLIPBOARD, CONTRACT, INVOICE, ORDER, SETTINGS_TITLE, ProgramSessionTestCase


def x11_clipboard():
    """The X11 clipboard's text, or None while nobody offers one."""
    r = subprocess.run(['xclip', '-o', '-selection', 'clipboard'], capture_output=True, timeout=5)
    return r.stdout if r.returncode == 0 else None


class GnomeProgram(ProgramSessionTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.keyboard = MutterKeyboard()
        except Exception:
            super().tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.keyboard.close()
        super().tearDownClass()

    def started(self, ini, on_clipboard=None):
        """The program started, once it has emptied the clipboard at its start."""
        folder = self.program_folder(ini)
        self.x11_copy(on_clipboard or 'kein Inhalt')
        self.assertIsNotNone(x11_clipboard())
        folder.start()
        self.assertTrue(wait_until(lambda: x11_clipboard() is None, timeout=15),
                        'the program did not empty the clipboard at its start')
        pump(0.5)
        return folder

    def test_a_copied_number_shows_its_document_at_its_place(self):
        folder = self.started(CLIPBOARD)
        self.x11_copy(CONTRACT)
        self.assert_document_written(folder, CONTRACT)
        self.assert_preview_shown(folder)

    def test_a_number_copied_by_keys_in_a_wayland_program_shows_its_document(self):
        folder = self.started(CLIPBOARD)
        self.x11_field(f'{CONTRACT}|', backend='wayland')
        self.keyboard.tap('ctrl+a')
        self.keyboard.tap('ctrl+c')
        self.assert_document_written(folder, CONTRACT)
        self.assert_preview_shown(folder)

    def test_a_text_without_a_number_shows_nothing_and_watching_goes_on(self):
        folder = self.started(CLIPBOARD)
        self.x11_copy('Faktura bez čísla')
        self.assert_nothing_shown(folder)
        self.x11_copy(ORDER)
        self.assert_document_written(folder, ORDER)

    def test_a_number_on_the_clipboard_before_the_start_is_not_resolved(self):
        folder = self.started(CLIPBOARD, on_clipboard=INVOICE)
        self.assert_nothing_shown(folder)
        self.x11_copy(ORDER)
        self.assert_document_written(folder, ORDER)
        self.assertFalse(os.path.exists(os.path.join(folder.path, 'fa.pdf')))

    def test_the_desktops_shortcut_command_acts_as_the_hot_key(self):
        self.assert_preview_shown(self.assert_activate_reads_the_field())

    def test_the_shortcut_command_reads_a_wayland_programs_field(self):
        self.assert_preview_shown(self.assert_activate_reads_the_field(backend='wayland'))

    def test_later_starts_open_the_settings_and_end_the_program(self):
        folder = self.started(CLIPBOARD)
        self.assertEqual(self.command(folder, '--settings'), 0)
        self.assertTrue(wait_until(lambda: windows_named(SETTINGS_TITLE), timeout=15), 'the dialog did not open')
        self.assertEqual(self.command(folder, '--quit'), 0)
        self.assertEqual(folder.process.wait(timeout=15), 0)
        self.assertIn('Hotkey=49231', folder.read_ini())


if __name__ == '__main__':
    unittest.main(verbosity=2)

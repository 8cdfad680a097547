"""The built program in a headless sway session, itself on XWayland: numbers copied by Wayland and
X11 programs show their documents, a text without a number and a number left on the clipboard from
before the start show nothing, and later starts open the settings and end the program."""
import os
import unittest

from support.desktop import pump, wait_until, windows_named
from wayland_desktop import (CONTRACT, INVOICE, ORDER, SETTINGS_TITLE, ProgramSessionTestCase, wl_copy)


class SwayProgram(ProgramSessionTestCase):
    def test_a_number_copied_by_a_wayland_program_shows_its_document(self):
        folder = self.started_watching()
        wl_copy(f' {INVOICE}\n')
        self.assert_document_written(folder, INVOICE)
        self.assert_preview_shown(folder, at_its_place=False)

    def test_a_number_copied_by_an_x11_program_shows_its_document(self):
        folder = self.started_watching()
        self.x11_copy(CONTRACT)
        self.assert_document_written(folder, CONTRACT)
        self.assert_preview_shown(folder, at_its_place=False)

    def test_a_text_without_a_number_shows_nothing_and_watching_goes_on(self):
        folder = self.started_watching()
        wl_copy('Faktura bez čísla')
        self.assert_nothing_shown(folder)
        wl_copy(ORDER)
        self.assert_document_written(folder, ORDER)

    def test_a_number_on_the_clipboard_before_the_start_is_not_resolved(self):
        folder = self.started_watching(on_clipboard=INVOICE)
        self.assert_nothing_shown(folder)
        wl_copy(ORDER)
        self.assert_document_written(folder, ORDER)
        self.assertFalse(os.path.exists(os.path.join(folder.path, 'fa.pdf')))

    def test_the_activate_command_of_a_sway_key_binding_acts_as_the_hot_key(self):
        self.assert_preview_shown(self.assert_activate_reads_the_field(), at_its_place=False)

    def test_later_starts_open_the_settings_and_end_the_program(self):
        folder = self.started_watching()
        self.assertEqual(self.command(folder, '--settings'), 0)
        self.assertTrue(wait_until(lambda: windows_named(SETTINGS_TITLE), timeout=15), 'the dialog did not open')
        pump(0.5)
        self.assertEqual(len(windows_named(SETTINGS_TITLE)), 1)
        self.assertEqual(self.command(folder, '--quit'), 0)
        self.assertEqual(folder.process.wait(timeout=15), 0)
        self.assertIn('Hotkey=49231', folder.read_ini())


if __name__ == '__main__':
    unittest.main(verbosity=2)

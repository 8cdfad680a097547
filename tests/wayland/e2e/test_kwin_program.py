"""The built program in a headless KWin session with the desktop portal, itself on XWayland: what
every data-control session shows (copies by Wayland and X11 programs, a text without a number, the
start-up emptying, later starts' commands), Ctrl+C in a Wayland GTK entry, and the hot key bound
through the portal reading the number at the caret of an X11 or a Wayland program's field over the
accessibility bus."""
import os
import subprocess
import unittest

from support.desktop import pump
from support.program import read_bytes
from wayland_desktop import HOT_KEY, INVOICE, ORDER, YEAR, DataControlCases, ProgramSessionTestCase


def type_keys(*combinations):
    """Keys typed through KWin's fake input, as a keyboard would."""
    subprocess.run([os.environ['MV_FAKE_INPUT_PROGRAM'], *combinations], check=True, timeout=15)


class KwinProgram(DataControlCases, ProgramSessionTestCase):
    def test_a_number_copied_in_a_wayland_gtk_entry_shows_its_document(self):
        folder = self.started_watching()
        self.x11_field(f'{ORDER}|', backend='wayland')
        type_keys('ctrl+a', 'ctrl+c')
        self.assert_document_written(folder, ORDER)
        self.assert_preview_shown(folder)

    def test_the_hot_key_through_the_portal_reads_the_field_at_the_caret(self):
        for backend in ('x11', 'wayland'):
            with self.subTest(program=backend):
                self.hot_key_reads_the_field(backend)

    def hot_key_reads_the_field(self, backend):
        folder = self.program_folder(HOT_KEY)
        folder.start()
        field = self.x11_field(f'Faktura {YEAR}|000123 z prosince', backend)
        # One program and one field at a time: the next case's program would share the desktop's
        # shortcut, and its field must be the only one to read.
        try:
            self.field_read_on_the_hot_key(folder)
        finally:
            folder.stop()
            field.kill()
            field.wait()

    def field_read_on_the_hot_key(self, folder):
        file, expected = self.expected_document(INVOICE)
        path = os.path.join(folder.path, file)
        # The program binds its combination through the portal some time after its start: the
        # key is pressed again until the document comes, for at most half a minute.
        for _ in range(10):
            type_keys('ctrl+alt+o')
            pump(3.0)
            if read_bytes(path) == expected:
                break
        self.assertEqual(read_bytes(path), expected, 'the hot key did not show the invoice at the caret')
        self.assert_preview_shown(folder)


if __name__ == '__main__':
    unittest.main(verbosity=2)

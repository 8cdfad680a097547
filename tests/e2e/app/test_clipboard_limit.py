"""The built program while another program offers a clipboard text far beyond the 1 MiB it reads:
the text is dropped unread, nothing is resolved or shown, and the tray answers at once."""
import unittest

from support.clipowner import ClipOwner
from support.desktop import close_menu, pump, right_click_menu, tray_icons, visible_windows
from support.program import ProgramTestCase

# Clipboard activation with the input box on: a text that is no number would open the box.
CONFIGURED = ('[TForm4]\nEdit1_Text=12345679\nCheckBox2_Checked=True\nCheckBox4_Checked=True\n'
              'RadioGroup3_ItemIndex=1\n')
MIB = 1024 * 1024


class ClipboardLimit(ProgramTestCase):
    def owner(self, size, *options):
        owner = ClipOwner(size, *options)
        self.addCleanup(owner.stop)
        self.assertTrue(owner.ready, 'the owner did not take the clipboard')
        return owner

    def test_a_64_mib_text_is_dropped_unread_and_the_tray_menu_opens_at_once(self):
        f = self.started(CONFIGURED)
        pid = f.process.pid
        icon = tray_icons()[0]
        entries = self.menu.read()
        self.assertIn(('poslední: ', False), entries)
        windows = visible_windows(pid)

        owner = self.owner(64 * MIB)
        pump(0.2)   # the program hears of the new owner and asks for the text
        opened = right_click_menu(icon, pid)
        self.assertTrue(opened, 'the menu did not open')
        took, menu = opened
        self.assertLess(took, 0.5, 'seconds until the tray menu opened')
        self.assertTrue(close_menu(menu, pid), 'the menu stayed')
        # Announced as 64 MiB: the transfer is never started.
        self.assertEqual(owner.report(), ('abandoned', 0))

        pump(1.0)
        self.assertEqual(visible_windows(pid), windows, 'a window appeared (input box, preview or alert)')
        self.assertEqual(self.menu.read(), entries, 'something was resolved')
        self.assertIsNone(f.process.poll())

        # A text within the limit, sent in chunks as well, is still read: it is no number, so the
        # input box opens.
        self.owner(300 * 1024)
        pump(1.0)
        self.assertNotEqual(visible_windows(pid), windows, 'a text within the limit was not resolved')


if __name__ == '__main__':
    unittest.main(verbosity=2)

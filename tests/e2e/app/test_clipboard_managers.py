"""The built program beside clipboard managers. A manager that prevents an empty clipboard (as
KDE's Klipper does by default) puts the text the start emptied away straight back: that text is
not resolved, while every later copy is, the same text copied again too. CopyQ beside the program
changes nothing."""
import datetime
import os
import unittest

from support.clipmanagers import ClipKeeper, CopyQ
from support.desktop import copy_text, pump, tray_icons, visible_windows, wait_until, xdotool
from support.localdb import LocalDbTestCase

SWITCHES = 'CheckBox1_Checked=True\nCheckBox3_Checked=True\nCheckBox5_Checked=True\nRadioGroup2_ItemIndex=1\n'
ORDER = '1100000123'


def titles(windows):
    return sorted(xdotool('getwindowname', w, check=False).stdout.strip() for w in windows)


class ClipboardManagers(LocalDbTestCase):
    def setUp(self):
        super().setUp()
        self.invoice = f'{datetime.date.today().year}000123'

    def keeper(self):
        keeper = ClipKeeper()
        self.addCleanup(keeper.stop)
        self.assertTrue(keeper.ready, 'the clipboard manager did not start')
        return keeper

    def copyq(self):
        copyq = CopyQ()
        self.addCleanup(copyq.stop)
        self.assertTrue(copyq.ready, 'CopyQ did not answer')
        return copyq

    def start_with_an_old_copy(self, before_start=None, after_start=None):
        """The invoice number copied, then the program started: nothing is resolved. The program's
        folder."""
        copy_text(self.invoice)
        if before_start:
            before_start()
        folder = self.started(self.db.settings(switches=SWITCHES), keep_clipboard=True)
        pid = folder.process.pid
        windows = visible_windows(pid)
        if after_start:
            after_start()
        # Time enough for the lookup that must not happen: it writes within a second here.
        pump(3.0)
        invoice_pdf = os.path.join(folder.path, 'fa.pdf')
        self.assertFalse(os.path.exists(invoice_pdf), 'the text copied before the start was resolved')
        self.assertEqual(self.menu.last_entry(), ('poslední: ', False), 'something was resolved')
        self.assertEqual(visible_windows(pid), windows, 'a window appeared (preview or alert)')
        return folder

    def later_copies(self, folder):
        """Another number and then the old one again are resolved; a word's outcome: (the last
        entry, the titles of the windows it brought up)."""
        for number, file in ((ORDER, 'obj.pdf'), (self.invoice, 'fa.pdf')):
            copy_text(number)
            self.assertTrue(wait_until(lambda: os.path.exists(os.path.join(folder.path, file)), timeout=10),
                            f'{number} copied after the start was not resolved')
            self.assertEqual(wait_until(lambda: self.menu.last_entry() == (f'poslední: {number}', True)), True)
        pid = folder.process.pid
        windows = visible_windows(pid)
        copy_text('slovo')
        wait_until(lambda: self.menu.last_entry() != (f'poslední: {self.invoice}', True), timeout=5)
        pump(1.0)
        return self.menu.last_entry(), titles(visible_windows(pid) - windows)

    def test_a_manager_that_refills_the_emptied_clipboard_brings_nothing_to_resolve(self):
        keeper = self.keeper()

        def manager_has_it():
            self.assertTrue(keeper.wait_for(f'kept {self.invoice}'), 'the manager did not read the copy')

        def manager_refilled():
            self.assertTrue(keeper.wait_for(f'refilled {self.invoice}'), 'the manager did not refill')

        folder = self.start_with_an_old_copy(manager_has_it, manager_refilled)
        # Well past the refill, the same number copied again is the user's.
        pump(1.0)
        entry, _ = self.later_copies(folder)
        self.assertEqual(entry, ('poslední:', False))
        self.assertIsNone(folder.process.poll())

    def test_copyq_beside_the_program_changes_nothing(self):
        alone = self.start_with_an_old_copy()
        without = self.later_copies(alone)
        alone.stop()
        self.assertTrue(wait_until(lambda: not tray_icons(), timeout=5), "the first program's icon stayed")

        copyq = self.copyq()
        beside = self.start_with_an_old_copy(lambda: wait_until(lambda: self.invoice in copyq.history(), timeout=5))
        self.assertEqual(self.later_copies(beside), without)
        self.assertIn(ORDER, copyq.history(), 'CopyQ did not see the copies')


if __name__ == '__main__':
    unittest.main(verbosity=2)

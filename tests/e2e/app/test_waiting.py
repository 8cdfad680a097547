"""The built program while a lookup waits for a server that does not answer (stopped with SIGSTOP)
or answers a byte at a time (through a trickling proxy): the tray menu opens, the icon shows the
wait, the program ends at once, the deadline ends the lookup, and the newest number wins."""
import datetime
import os
import time
import unittest

from support.accessible import GLib, accessible_app
from support.desktop import (close_menu, copy_text, pump, right_click_menu, tray_icons, wait_until, window_geometry,
                             windows_named, xdotool)
from support.localdb import LocalDbTestCase
from support.program import read_bytes
from support.screen import screenshot
from support.trickle import TrickleProxy

SWITCHES = 'CheckBox1_Checked=True\nCheckBox3_Checked=True\nRadioGroup2_ItemIndex=1\n'
ERROR_TITLE = 'Mirvaklon'
PARTNER_TITLE = 'PDF doklad - vyhledat partnera'
DbConnectTimeout = 5


def invoice():
    return f'{datetime.date.today().year}000123'


def names(node, depth=0):
    """The accessible names at and below a node (a label's is its text)."""
    found = []
    if node is None or depth > 12:
        return found
    try:
        found.append(node.get_name() or '')
        for i in range(node.get_child_count()):
            found += names(node.get_child_at_index(i), depth + 1)
    except GLib.Error:
        pass
    return found


class Waiting(LocalDbTestCase):
    def stallers(self):
        """(name, the directory's port, start, end): ways for the directory to keep the program
        waiting."""
        proxy = TrickleProxy(self.db.port, pause=0.3)
        self.addCleanup(proxy.stop)
        return [
            ('stopped server', self.db.port, self.db.pause, self.db.resume),
            ('trickled greeting', proxy.port, lambda: None, lambda: None),
        ]

    def open_menu(self, icon, pid):
        """Right-clicks the tray icon; (seconds until the menu's window was on the screen, its
        window)."""
        opened = right_click_menu(icon, pid)
        self.assertTrue(opened, 'the menu did not open')
        return opened

    def menu_opens_within(self, icon, pid):
        """Seconds from the right click until the tray menu is on the screen; it is closed again."""
        took, menu = self.open_menu(icon, pid)
        pump(0.1)
        self.assertTrue(close_menu(menu, pid), 'the menu stayed')
        return took

    def quit_by_menu(self, icon, pid):
        """Clicks the menu's last item, "ukončit aplikaci"."""
        _, menu = self.open_menu(icon, pid)
        pump(0.1)
        x, y, w, h = window_geometry(menu)
        xdotool('mousemove', str(x + w // 2), str(y + h - 6))
        pump(0.1)
        xdotool('click', '1')

    def test_while_a_lookup_waits_the_menu_opens_the_icon_shows_it_and_quitting_is_at_once(self):
        for name, port, stall, unstall in self.stallers():
            with self.subTest(name):
                folder = self.started(self.db.settings(switches=SWITCHES, port=port))
                icon = tray_icons()[0]
                idle = screenshot(*icon)
                idle_menu = self.menu_opens_within(icon, folder.process.pid)

                stall()
                self.addCleanup(unstall)
                copied = time.monotonic()
                copy_text(invoice())
                pump(0.2)
                self.assertEqual(screenshot(*icon), idle, 'the icon changed before the lookup waited 0.4 s')
                self.assertTrue(wait_until(lambda: screenshot(*icon) != idle, timeout=2),
                                'the icon did not show the wait')
                waiting_menu = self.menu_opens_within(icon, folder.process.pid)
                self.assertLess(waiting_menu, 0.5, f'idle: {idle_menu:.2f} s')

                # Before the client's own connect limit (5 s) could end the wait of a stopped server.
                self.assertLess(time.monotonic() - copied, DbConnectTimeout - 1)
                self.quit_by_menu(icon, folder.process.pid)
                start = time.monotonic()
                self.assertTrue(wait_until(lambda: folder.process.poll() is not None, timeout=5))
                self.assertLess(time.monotonic() - start, 1.0)
                self.assertEqual(folder.process.returncode, 0)
                self.assertIn('Hotkey=', folder.read_ini())
                self.assertEqual([f for f in os.listdir(folder.path) if f.startswith('fa.pdf')], [])
                unstall()
                wait_until(lambda: not tray_icons(), timeout=5)

    def test_the_partner_search_opens_at_once_while_the_directory_does_not_answer(self):
        folder = self.started(self.db.settings(switches=SWITCHES))
        self.db.pause()
        self.addCleanup(self.db.resume)
        self.assertTrue(self.menu.open_tray_menu(tray_icons()[0]))
        for _ in range(8):
            if self.menu.focused[-1].get_name() == 'vyhledat firmu':
                break
            xdotool('key', 'Down')
            pump(0.2)
        start = time.monotonic()
        xdotool('key', 'Return')
        self.assertTrue(wait_until(lambda: windows_named(PARTNER_TITLE), timeout=10, step=0.01))
        self.assertLess(time.monotonic() - start, 0.5)
        # The program goes on answering while the list waits.
        self.assertLess(self.menu_opens_within(tray_icons()[0], folder.process.pid), 0.5)
        self.db.resume()

    def test_the_deadline_ends_the_lookup_with_its_message_and_the_next_one_works(self):
        folder = self.started(self.db.settings(switches=SWITCHES, logon='Timeout=5\n'))
        self.db.pause()
        self.addCleanup(self.db.resume)
        start = time.monotonic()
        copy_text(invoice())
        box = wait_until(lambda: windows_named(ERROR_TITLE), timeout=10)
        took = time.monotonic() - start
        self.assertTrue(box, 'no error box')
        self.assertGreater(took, 4.5)
        self.assertLess(took, 7.0)
        app = accessible_app(folder.process.pid)
        self.assertTrue(wait_until(lambda: any('Database server did not answer within 5 s' in t
                                                   for t in names(app)), timeout=5))
        xdotool('windowactivate', '--sync', box[0], check=False)
        xdotool('key', 'Return')
        self.assertTrue(wait_until(lambda: not windows_named(ERROR_TITLE)), 'the error box stayed')

        self.db.resume()
        copy_text('1100000123')
        obj = os.path.join(folder.path, 'obj.pdf')
        expected = self.db.blob("select obsah from firma_a.doklady where typ = 3 and cislodokladu = '1100000123'")
        self.assertTrue(wait_until(lambda: read_bytes(obj) == expected, timeout=10))
        self.assertIsNone(read_bytes(os.path.join(folder.path, 'fa.pdf')))

    def test_of_two_numbers_copied_while_a_lookup_waits_only_the_second_is_fetched(self):
        folder = self.started(self.db.settings(switches=SWITCHES))
        self.db.log_statements()
        self.db.pause()
        self.addCleanup(self.db.resume)
        copy_text('1100000123')
        pump(0.5)
        copy_text(invoice())
        pump(0.5)
        self.db.resume()

        fa = os.path.join(folder.path, 'fa.pdf')
        expected = self.db.blob(
            f"select obsah from firma_a.doklady where typ = 6 and cislodokladu = '{invoice()}'")
        self.assertTrue(wait_until(lambda: read_bytes(fa) == expected, timeout=10))
        self.assertEqual(wait_until(self.menu.last_entry), (f'poslední: {invoice()}', True))
        pump(0.5)
        self.assertIsNone(read_bytes(os.path.join(folder.path, 'obj.pdf')))
        executed = [line for line in self.db.statements().splitlines() if 'Execute\t' in line]
        self.assertFalse([line for line in executed if '1100000123' in line], 'the first number was fetched')
        self.assertEqual(len([line for line in executed if f"cislodokladu = '{invoice()}'" in line]), 1,
                         'the second number was resolved twice')


if __name__ == '__main__':
    unittest.main()

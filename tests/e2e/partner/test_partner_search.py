"""The partner search as a user meets it: the tray menu opens it, typing narrows the list after
the delay, and a double click on a partner opens the partner's card page, whose request reaches a
local web server. The database is a seeded local server (scripts/local-db.sh)."""
import time
import unittest

from support.accessible import Atspi, GLib, accessible_app, find
from support.cardserver import CardServer
from support.desktop import pump, tray_icons, wait_until, window_geometry, windows_named, x_property, xdotool
from support.localdb import COMPANY_A, LocalDbTestCase

TITLE = 'PDF doklad - vyhledat partnera'
OWN_COMPANY = COMPANY_A             # Firma A of the seed data
NOVOTNY = ('NOVOTNÝ, Hlavní 3, 60200, Brno', '25596641')
NARROWED = ['Novák s.r.o., Dlouhá 5, 11000, Praha 1', NOVOTNY[0],
            'Šťastný a syn, Nová 12, 37001, České Budějovice']
SWITCHES = 'CheckBox2_Checked=True\nRadioGroup2_ItemIndex=1\nRadioGroup3_ItemIndex=1\n'


def rows(table):
    """The texts of the list's rows, top to bottom.

    The list may be refilled between the questions asked over the bus (the count, then each
    cell); a read that met a cell already gone is read again once the list holds still."""
    for _ in range(20):
        try:
            count = Atspi.Table.get_n_rows(table)
            cells = [Atspi.Table.get_accessible_at(table, r, 0) for r in range(count)]
            if None not in cells:
                names = [cell.get_name() for cell in cells]
                if Atspi.Table.get_n_rows(table) == count:
                    return names
        except GLib.Error:  # a cell that went away between two questions
            pass
        pump(0.05)
    raise AssertionError('the list kept changing while it was read')


class PartnerSearch(LocalDbTestCase):
    def setUp(self):
        super().setUp()
        self.web = CardServer()
        self.addCleanup(self.web.stop)
        self.program = self.started(self.db.settings(OWN_COMPANY, SWITCHES, skripty=f'{self.web.base}/tarvel'))
        self.icon = tray_icons()[0]

    def open_from_tray_menu(self):
        self.assertTrue(self.menu.choose(self.icon, 'vyhledat firmu'), 'the menu item was not chosen')
        found = wait_until(lambda: windows_named(TITLE), timeout=10)
        self.assertTrue(found, 'the partner search did not open')
        return found[0]

    def table(self):
        app = wait_until(lambda: accessible_app(self.program.process.pid), timeout=10)
        self.assertIsNotNone(app, 'the program is not on the accessibility bus')
        table = wait_until(lambda: find(app, 'table'), timeout=10)
        self.assertIsNotNone(table, 'no list in the dialog')
        return table

    def test_type_to_narrow_then_double_click_opens_the_card(self):
        window = self.open_from_tray_menu()
        table = self.table()
        self.assertTrue(wait_until(lambda: len(rows(table)) == 6, timeout=5), rows(table))

        # Centred on the work area (the tray panel's strip excluded), frame included.
        area_x, area_y, area_w, area_h = x_property('_NET_WORKAREA')[:4]
        left, right, top, bottom = wait_until(lambda: x_property('_NET_FRAME_EXTENTS', window), timeout=3)
        pump(0.3)
        x, y, w, h = window_geometry(window)
        self.assertEqual((w, h), (557, 331))
        outer_centre = (x - left + (w + left + right) / 2, y - top + (h + top + bottom) / 2)
        area_centre = (area_x + area_w / 2, area_y + area_h / 2)
        self.assertLessEqual(abs(outer_centre[0] - area_centre[0]), 2, (outer_centre, area_centre))
        self.assertLessEqual(abs(outer_centre[1] - area_centre[1]), 2, (outer_centre, area_centre))

        # Into the phrase field, then a quick burst of three keys.
        xdotool('mousemove', '--window', window, '300', '34', 'click', '1')
        pump(0.2)
        before = self.db.executions()
        xdotool('type', '--delay', '80', 'nov')
        typed = time.monotonic()
        early = rows(table)
        if time.monotonic() - typed < 0.4:
            self.assertEqual(len(early), 6, 'the list changed before the delay')
        self.assertTrue(wait_until(lambda: rows(table) == NARROWED, timeout=5), rows(table))
        pump(1.0)
        self.assertEqual(self.db.executions() - before, 1, 'a quick burst of keys must refresh once')

        # A double click on a partner opens its card page.
        cell = Atspi.Table.get_accessible_at(table, NARROWED.index(NOVOTNY[0]), 0)
        box = Atspi.Component.get_extents(cell, Atspi.CoordType.SCREEN)
        xdotool('mousemove', str(box.x + box.width // 2), str(box.y + box.height // 2))
        xdotool('click', '--repeat', '2', '--delay', '80', '1')
        self.assertTrue(wait_until(lambda: not windows_named(TITLE), timeout=5), 'the dialog did not close')
        expected = f'/tarvel/karta_firma.php?icof={NOVOTNY[1]}&ico={OWN_COMPANY}'
        self.assertTrue(wait_until(lambda: expected in self.web.paths, timeout=60),
                        f'no card request; the server saw {self.web.paths}')
        self.assertIsNone(self.program.process.poll(), 'the program ended')

    def test_storno_keeps_the_phrase_for_the_next_opening(self):
        window = self.open_from_tray_menu()
        xdotool('mousemove', '--window', window, '300', '34', 'click', '1')
        xdotool('type', '--delay', '80', 'nov')
        table = self.table()
        self.assertTrue(wait_until(lambda: rows(table) == NARROWED, timeout=5), rows(table))
        # Escape closes nothing; "storno" does, and nothing is opened.
        xdotool('key', 'Escape')
        pump(0.3)
        self.assertTrue(windows_named(TITLE), 'Escape closed the dialog')
        xdotool('mousemove', '--window', window, str(425 + 57), str(298 + 12), 'click', '1')
        self.assertTrue(wait_until(lambda: not windows_named(TITLE), timeout=5), 'storno did not close')

        self.open_from_tray_menu()
        table = self.table()
        self.assertTrue(wait_until(lambda: rows(table) == NARROWED, timeout=5), rows(table))
        pump(0.5)
        self.assertEqual(self.web.paths, [])


if __name__ == '__main__':
    unittest.main()

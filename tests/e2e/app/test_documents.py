"""The built program with a real local database: a copied document number ends as its PDF beside
the program and as the tray menu's last entry."""
import datetime
import os
import unittest

from support.desktop import copy_text, wait_until
from support.localdb import LocalDbTestCase
from support.program import read_bytes


def maps_library(pid, name):
    with open(f'/proc/{pid}/maps') as f:
        return any(os.path.basename(line.split()[-1]).startswith(name) for line in f if '/' in line)


SWITCHES = 'CheckBox1_Checked=True\nCheckBox3_Checked=True\nCheckBox5_Checked=True\nRadioGroup2_ItemIndex=1\n'


class Documents(LocalDbTestCase):
    def setUp(self):
        super().setUp()
        self.folder = self.started(self.db.settings(switches=SWITCHES))

    def test_a_copied_number_becomes_its_pdf_and_the_last_entry(self):
        year = datetime.date.today().year
        cases = [
            (f'{year}000123', 'fa.pdf', f"select obsah from firma_a.doklady where typ = 6 and cislodokladu = '{year}000123'"),
            ('1100000123', 'obj.pdf', "select obsah from firma_a.doklady where typ = 3 and cislodokladu = '1100000123'"),
            ('87654321', 'sml.pdf', "select obsah from firma_a.smlouvy_doklady where smlouvacislo = '87654321'"),
        ]
        for number, file, sql in cases:
            with self.subTest(number=number):
                expected = self.db.blob(sql)
                self.assertTrue(expected.startswith(b'%PDF'))
                path = os.path.join(self.folder.path, file)
                copy_text(f' {number}\n')
                self.assertTrue(wait_until(lambda: read_bytes(path) == expected, timeout=10),
                                f'{file} did not appear with the stored bytes')
                self.assertEqual(wait_until(self.menu.last_entry), (f'poslední: {number}', True))

    def test_a_number_that_is_not_there_forgets_the_last_one(self):
        year = datetime.date.today().year
        copy_text(f'{year}000123')
        self.assertTrue(wait_until(lambda: os.path.exists(os.path.join(self.folder.path, 'fa.pdf')), timeout=10))
        copy_text(f'{year}999999')
        self.assertTrue(wait_until(lambda: self.menu.last_entry() == ('poslední:', False), timeout=10))
        self.assertIsNone(self.folder.process.poll())

    def test_the_database_client_is_loaded_by_the_first_lookup(self):
        pid = self.folder.process.pid
        self.assertFalse(maps_library(pid, 'libmariadb'), 'a start must not load the database client')
        self.assertFalse(maps_library(pid, 'libssl'))
        year = datetime.date.today().year
        copy_text(f'{year}000123')
        self.assertTrue(wait_until(lambda: os.path.exists(os.path.join(self.folder.path, 'fa.pdf')), timeout=10))
        self.assertTrue(maps_library(pid, 'libmariadb'))


if __name__ == '__main__':
    unittest.main(verbosity=2)

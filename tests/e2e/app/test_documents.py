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

    def test_the_process_that_holds_the_passwords_writes_no_core_file(self):
        with open(f'/proc/{self.folder.process.pid}/limits') as f:
            core = next(line for line in f if line.startswith('Max core file size'))
        self.assertEqual(core.split()[4:6], ['0', '0'], core)

    def test_the_database_client_is_loaded_by_the_first_lookup(self):
        pid = self.folder.process.pid
        self.assertFalse(maps_library(pid, 'libmariadb'), 'a start must not load the database client')
        self.assertFalse(maps_library(pid, 'libssl'))
        year = datetime.date.today().year
        copy_text(f'{year}000123')
        self.assertTrue(wait_until(lambda: os.path.exists(os.path.join(self.folder.path, 'fa.pdf')), timeout=10))
        self.assertTrue(maps_library(pid, 'libmariadb'))


class VerifiedDocuments(LocalDbTestCase):
    """The strictest mode, as the demo uses it: the program's own first connection starts the TLS
    library and checks the server's certificate against the demo's authority and its name."""

    def test_a_copied_invoice_arrives_over_a_verified_connection(self):
        before = self.db.logins()
        folder = self.started(self.db.settings(
            switches=SWITCHES, logon=f'SslMode=VERIFY_IDENTITY\nSslCa={self.db.authority()}\n'))
        year = datetime.date.today().year
        path = os.path.join(folder.path, 'fa.pdf')
        expected = self.db.blob(f"select obsah from firma_a.doklady where typ = 6 and cislodokladu = '{year}000123'")
        copy_text(f'{year}000123')
        self.assertTrue(wait_until(lambda: read_bytes(path) == expected, timeout=10))
        after = self.db.logins()
        self.assertEqual(after[1] - before[1], after[0] - before[0] - 2)   # two of the root's own


if __name__ == '__main__':
    unittest.main(verbosity=2)

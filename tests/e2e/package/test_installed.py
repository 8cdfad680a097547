"""The installed package (scripts/test-package.sh installs it): /usr/bin/mirvaklon as the users of a
desktop run it, each user made for the test with a home of their own. The settings file of the
machine, /etc/mirvaklon/mirvaklon.INI, names the test database; each user's settings and
documents are in their own folder."""
import datetime
import os
import shlex
import stat
import unittest

from support.installed import MACHINE_INI, SETTINGS_TITLE, User, can_run
from support.desktop import copy_text, tray_icons, wait_until, windows_named, xdotool
from support.localdb import COMPANY_A, LocalDb

YEAR = datetime.date.today().year
FOUND = f'{YEAR}000123'   # an invoice of this year in the seed
# Invoices watched, shown in the preview window, clipboard activation; no LogOn section: the
# database comes from the machine's file.
OWN_SETTINGS = (f'[TForm4]\nEdit1_Text={COMPANY_A}\nCheckBox1_Checked=True\nRadioGroup1_ItemIndex=1\n'
                'RadioGroup2_ItemIndex=1\nRadioGroup3_ItemIndex=1\n')


def desktop_entry(path, group='Desktop Entry'):
    """The keys of one group of a desktop entry file."""
    keys, current = {}, None
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line.startswith('['):
                current = line.strip('[]')
            elif current == group and '=' in line and not line.startswith('#'):
                key, value = line.split('=', 1)
                keys[key] = value
    return keys


def listing(folder):
    return sorted(os.path.relpath(os.path.join(d, f), folder) for d, ds, fs in os.walk(folder) for f in ds + fs)


@unittest.skipUnless(can_run(), 'needs root and the installed package (scripts/test-package.sh)')
class InstalledProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.db = LocalDb()
        with open(MACHINE_INI, 'rb') as f:
            cls.packaged_ini = f.read()
        # The administrator's part: the packaged file with the database filled in below its header.
        with open(MACHINE_INI, 'wb') as f:
            f.write(cls.packaged_ini.replace(b'[LogOn]\n', cls.db.logon().encode(), 1))
        cls.program_files = listing('/usr/lib/mirvaklon')

    @classmethod
    def tearDownClass(cls):
        # Back to the packaged file, byte for byte: the purge test expects it unchanged.
        with open(MACHINE_INI, 'wb') as f:
            f.write(cls.packaged_ini)
        cls.db.stop()

    def setUp(self):
        self.addCleanup(wait_until, lambda: not tray_icons(), timeout=5)

    def tearDown(self):
        # Nothing a user did lands in the program folder.
        self.assertEqual(listing('/usr/lib/mirvaklon'), self.program_files)

    def test_first_start_opens_the_settings_whose_closing_writes_the_users_own_file(self):
        user = User(self, 'a')
        program = user.start()
        dialog = wait_until(lambda: windows_named(SETTINGS_TITLE), timeout=15)
        self.assertTrue(dialog, 'the settings dialog did not open at the first start')
        self.assertEqual(len(tray_icons()), 1)
        # Their folder is made at the first start, for them alone; the file comes with the dialog's closing.
        folder = os.stat(user.folder)
        self.assertEqual((folder.st_uid, stat.S_IMODE(folder.st_mode)), (user.uid, 0o700))
        self.assertFalse(os.path.exists(user.ini))
        xdotool('mousemove', '--window', dialog[0], '120', '17', 'click', '1')
        xdotool('type', '--delay', '20', '87654321')
        xdotool('windowactivate', '--sync', dialog[0])
        xdotool('key', 'alt+F4')
        self.assertTrue(wait_until(lambda: not windows_named(SETTINGS_TITLE)), 'the dialog did not close')
        self.assertTrue(wait_until(lambda: os.path.exists(user.ini), timeout=5), 'no settings file in their folder')
        with open(user.ini, encoding='utf-8') as f:
            ini = f.read()
        self.assertIn('Edit1_Text=87654321', ini)
        self.assertEqual(os.stat(user.ini).st_uid, user.uid)
        self.assertIsNone(program.poll(), 'the program ended after the dialog closed')

    def test_two_users_at_once_each_see_a_copied_invoice_written_in_their_own_folder(self):
        users = [User(self, 'b'), User(self, 'c')]
        for user in users:
            user.write_settings(OWN_SETTINGS)
            user.start()
        self.assertTrue(wait_until(lambda: len(tray_icons()) == 2, timeout=15), 'not one instance for each user')
        copy_text(FOUND)
        self.assertTrue(wait_until(lambda: len(windows_named('Form3')) == 2, timeout=15),
                        'not a preview window for each user')
        expected = self.db.blob(f"select obsah from firma_a.doklady where typ = 6 and cislodokladu = '{FOUND}'")
        self.assertTrue(expected.startswith(b'%PDF'))
        documents = []
        for user in users:
            path = os.path.join(user.folder, 'fa.pdf')
            self.assertTrue(wait_until(lambda: os.path.exists(path), timeout=5), f'no fa.pdf for {user.name}')
            st = os.stat(path)
            self.assertEqual((st.st_uid, stat.S_IMODE(st.st_mode)), (user.uid, 0o600))
            with open(path, 'rb') as f:
                documents.append(f.read())
        self.assertEqual(documents, [expected, expected])
        for user in users:
            self.assertTrue(all(p.poll() is None for p in user.processes))

    def test_the_autostart_entry_starts_the_program_and_the_menu_entrys_quit_action_ends_it(self):
        user = User(self, 'd')
        user.write_settings(OWN_SETTINGS)
        program = user.start(shlex.split(desktop_entry('/etc/xdg/autostart/mirvaklon.desktop')['Exec']))
        self.assertTrue(wait_until(lambda: len(tray_icons()) == 1, timeout=15), 'no tray icon after the autostart command')
        self.assertIsNone(program.poll())
        quitting = user.start(shlex.split(
            desktop_entry('/usr/share/applications/mirvaklon.desktop', 'Desktop Action quit')['Exec']))
        self.assertEqual(quitting.wait(timeout=10), 0)
        self.assertTrue(wait_until(lambda: program.poll() is not None, timeout=10), 'the quit action did not end it')


if __name__ == '__main__':
    unittest.main()

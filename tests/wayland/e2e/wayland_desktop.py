"""What the Wayland program tests share: the built program in a throw-away folder on the session's
XWayland, the clipboard as Wayland and X11 programs fill it, the preview window and its place.

Each test module runs inside one headless session of scripts/wayland-session.sh, as its user, with
the desktop tests' helpers (tests/e2e/support) and a local MariaDB started inside the session's own
network namespace."""
import datetime
import os
import subprocess
import sys
import unittest

from support.desktop import pump, visible_windows, wait_until, window_geometry, windows_named
from support.localdb import LocalDb
from support.program import ProgramFolder, read_bytes
from support.screen import screen_size

YEAR = datetime.date.today().year
INVOICE = f'{YEAR}000123'
ORDER = '1100000123'
CONTRACT = '87654321'
SETTINGS_TITLE = 'TarVel náhledy - nastavení'
# Invoices, orders and contracts watched; documents in the preview window.
SWITCHES = ('CheckBox1_Checked=True\nCheckBox3_Checked=True\nCheckBox5_Checked=True\n'
            'RadioGroup1_ItemIndex=1\nRadioGroup2_ItemIndex=1\n')
CLIPBOARD = SWITCHES + 'RadioGroup3_ItemIndex=1\n'
HOT_KEY = SWITCHES + 'RadioGroup3_ItemIndex=0\n'

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, '..', '..', '..'))
X11_COPY_FIELD = os.path.join(SOURCE, 'tests', 'wayland', 'platform', 'x11_copy_field.py')
GTK_TARGET = os.path.join(SOURCE, 'tests', 'gui', 'capture', 'gtk_target.py')

# The stored document of each number, and the file the program writes it to.
DOCUMENTS = {
    INVOICE: ('fa.pdf', f"select obsah from firma_a.doklady where typ = 6 and cislodokladu = '{INVOICE}'"),
    ORDER: ('obj.pdf', f"select obsah from firma_a.doklady where typ = 3 and cislodokladu = '{ORDER}'"),
    CONTRACT: ('sml.pdf', f"select obsah from firma_a.smlouvy_doklady where smlouvacislo = '{CONTRACT}'"),
}


def wl_copy(text):
    """A Wayland program copies the text (wl-copy stays behind as the clipboard's owner)."""
    subprocess.run(['wl-copy', '--', text], check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wayland_clipboard_types():
    """The types the clipboard offers to Wayland programs; [] while nobody owns it. KWin tells a
    new reader nothing while the clipboard is empty, and wl-paste then waits on."""
    try:
        r = subprocess.run(['wl-paste', '--list-types'], capture_output=True, text=True, timeout=2)
    except subprocess.TimeoutExpired:
        return []
    return r.stdout.split() if r.returncode == 0 else []


class ProgramSessionTestCase(unittest.TestCase):
    """Tests of the built program in the session, all of a module against one local database."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if not os.environ.get('WAYLAND_DISPLAY'):
            raise unittest.SkipTest('runs inside scripts/wayland-session.sh')
        cls.db = LocalDb()

    @classmethod
    def tearDownClass(cls):
        cls.db.stop()
        super().tearDownClass()

    def program_folder(self, ini):
        folder = ProgramFolder(self.db.settings(switches=ini))
        self.addCleanup(folder.stop)
        return folder

    def started_watching(self, ini=CLIPBOARD, on_clipboard='kein Inhalt'):
        """The program started with a text on the clipboard, once it has emptied the clipboard
        at its start, as it does before it begins to watch."""
        folder = self.program_folder(ini)
        wl_copy(on_clipboard)
        self.assertIn('text/plain;charset=utf-8', wayland_clipboard_types())
        folder.start()
        self.assertTrue(wait_until(lambda: not wayland_clipboard_types(), timeout=15),
                        'the program did not empty the clipboard at its start')
        self.assertIsNone(folder.process.poll())
        pump(0.5)
        return folder

    def expected_document(self, number):
        file, sql = DOCUMENTS[number]
        expected = self.db.blob(sql)
        self.assertTrue(expected.startswith(b'%PDF'))
        return file, expected

    def assert_document_written(self, folder, number, timeout=15):
        file, expected = self.expected_document(number)
        path = os.path.join(folder.path, file)
        self.assertTrue(wait_until(lambda: read_bytes(path) == expected, timeout=timeout),
                        f'{file} of {number} was not written with the stored bytes')

    def assert_preview_shown(self, folder, at_its_place=True):
        """The program's one preview window on the screen, on XWayland; at the right edge of the
        screen as on X11 unless the compositor tiles it (sway)."""
        windows = wait_until(lambda: windows_named('Form3'), timeout=15)
        self.assertEqual(len(windows), 1, 'one preview window')
        self.assertIn(windows[0], visible_windows(folder.process.pid))
        width, height = screen_size()
        if not at_its_place:
            x, y, w, h = window_geometry(windows[0])
            self.assertTrue(x >= 0 and y >= 0 and x + w <= width and y + h <= height and w > 300 and h > 300,
                            (x, y, w, h))
            return
        place = (width - 825, 25, 800, height - 50)
        self.assertTrue(wait_until(lambda: window_geometry(windows[0]) == place, timeout=5),
                        f'preview at {window_geometry(windows[0])}, not {place}')

    def assert_nothing_shown(self, folder, seconds=2.0):
        pump(seconds)
        for file, _ in DOCUMENTS.values():
            self.assertFalse(os.path.exists(os.path.join(folder.path, file)), file)
        self.assertEqual(visible_windows(folder.process.pid), set())

    def command(self, folder, argument):
        """A later start of the folder's program with the argument; its exit code."""
        return subprocess.run([os.path.join(folder.path, 'mirvaklon'), argument], timeout=15,
                              capture_output=True).returncode

    def x11_copy(self, text):
        """An X11 GTK program on XWayland copies the text from its entry, and stays its owner."""
        field = subprocess.Popen([sys.executable, X11_COPY_FIELD, text], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, text=True, env=dict(os.environ, GDK_BACKEND='x11'))
        self.addCleanup(field.wait, 5)
        self.addCleanup(field.stdin.close)
        self.addCleanup(field.stdout.close)
        self.assertEqual(field.stdout.readline().strip(), 'copied')

    def x11_field(self, marked_text, backend='x11'):
        """A GTK program in front with the caret in an entry: "|" marks the caret. An X11 program
        on XWayland, or with backend='wayland' a Wayland one."""
        target = subprocess.Popen([sys.executable, GTK_TARGET, '--widget', 'entry', '--title', 'hot-key-target',
                                   '--text', marked_text], stdout=subprocess.PIPE, text=True,
                                  env=dict(os.environ, GDK_BACKEND=backend))
        self.addCleanup(target.stdout.close)
        self.addCleanup(target.wait)
        self.addCleanup(target.kill)
        self.assertEqual(target.stdout.readline().strip(), 'ready')
        return target

    def assert_activate_reads_the_field(self, backend='x11'):
        """"mirvaklon --activate", as a desktop's shortcut runs it, makes the running program in
        hot-key mode show the invoice at the caret of a field: an X11 program's, or with
        backend='wayland' a Wayland program's."""
        # In hot-key mode the clipboard is left as it is. A command that comes while the program
        # is still starting waits for it.
        folder = self.program_folder(HOT_KEY)
        folder.start()
        pump(1.0)
        self.x11_field(f'Faktura {INVOICE[:4]}|{INVOICE[4:]} z prosince', backend=backend)
        file, expected = self.expected_document(INVOICE)
        self.assertEqual(self.command(folder, '--activate'), 0)
        self.assertTrue(wait_until(lambda: read_bytes(os.path.join(folder.path, file)) == expected, timeout=15),
                        'the command did not show the invoice at the caret')
        return folder


class DataControlCases:
    """What a session whose compositor offers the data-control protocol (sway, KWin) must show of
    the program, mixed into a ProgramSessionTestCase; PREVIEW_AT_ITS_PLACE is False where the
    compositor tiles the preview window."""

    PREVIEW_AT_ITS_PLACE = True

    def test_a_number_copied_by_a_wayland_program_shows_its_document(self):
        folder = self.started_watching()
        wl_copy(f' {INVOICE}\n')
        self.assert_document_written(folder, INVOICE)
        self.assert_preview_shown(folder, at_its_place=self.PREVIEW_AT_ITS_PLACE)

    def test_a_number_copied_by_an_x11_program_shows_its_document(self):
        folder = self.started_watching()
        self.x11_copy(CONTRACT)
        self.assert_document_written(folder, CONTRACT)
        self.assert_preview_shown(folder, at_its_place=self.PREVIEW_AT_ITS_PLACE)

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

    def test_later_starts_open_the_settings_and_end_the_program(self):
        folder = self.started_watching()
        self.assertEqual(self.command(folder, '--settings'), 0)
        self.assertTrue(wait_until(lambda: windows_named(SETTINGS_TITLE), timeout=15), 'the dialog did not open')
        pump(0.5)
        self.assertEqual(len(windows_named(SETTINGS_TITLE)), 1)
        self.assertEqual(self.command(folder, '--quit'), 0)
        self.assertEqual(folder.process.wait(timeout=15), 0)
        self.assertIn('Hotkey=49231', folder.read_ini())

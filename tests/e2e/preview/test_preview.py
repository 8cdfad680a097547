"""The preview as a user meets it: a copied number shows its document or card in the window at the
right edge, or the desktop's PDF application opens the document; the help from the tray menu; many
copies in a row leave one window and no growing memory."""
import datetime
import os
import shutil
import sys
import tempfile
import time
import unittest

from support.cardserver import CARD_COLOUR, CardServer
from support.desktop import copy_text, pump, tray_icons, wait_until, window_geometry, windows_named, xdotool
from support.localdb import COMPANY_A, LocalDbTestCase
from support.pdfapp import PdfApplication
from support.program import vm_rss_kib
from support.screen import is_dark, is_white, near, screen_size, screenshot, share

YEAR = datetime.date.today().year
INVOICE = f'{YEAR}000123'


def settings(db, display_mode=1, card=False, skripty=None):
    ini = (db.logon() + f'[TForm4]\nEdit1_Text={COMPANY_A}\nCheckBox1_Checked=True\nCheckBox2_Checked={card}\n'
           'CheckBox3_Checked=True\nCheckBox5_Checked=True\nRadioGroup1_ItemIndex=1\n'
           f'RadioGroup2_ItemIndex={display_mode}\nRadioGroup3_ItemIndex=1\n')
    if skripty:
        ini += f'[http]\nSkripty={skripty}\n'
    return ini


class Preview(LocalDbTestCase):
    def started(self, ini, env=None):
        f = super().started(ini, env)
        pump(0.3)
        return f

    def preview_window(self, timeout=10):
        windows = wait_until(lambda: windows_named('Form3'), timeout=timeout)
        self.assertEqual(len(windows), 1, 'one preview window')
        return windows[0]

    def expected_place(self):
        width, height = screen_size()
        return (width - 825, 25, 800, height - 50)

    def test_a_copied_invoice_shows_its_pdf_at_the_right_edge(self):
        f = self.started(settings(self.db))
        before = self.db.logins()
        copy_text(INVOICE)
        window = self.preview_window()
        place = self.expected_place()
        self.assertTrue(wait_until(lambda: window_geometry(window) == place), window_geometry(window))
        self.assertTrue(os.path.isfile(os.path.join(f.path, 'fa.pdf')))
        # The server offers TLS, and the default mode takes it: every connection of the program's,
        # directory and company, is encrypted.
        after = self.db.logins()
        program_connections = after[0] - before[0] - 1
        self.assertGreaterEqual(program_connections, 2)
        self.assertEqual(after[1] - before[1], program_connections)

        # The page below the button panel: white paper with dark text on it.
        x, y, w, h = place
        page = lambda: screenshot(x + 3, y + 44, w - 6, (h - 47) // 2)  # noqa: E731
        self.assertTrue(wait_until(lambda: share(page(), is_dark) > 0.001, timeout=5), 'no text on the page')
        pixels = page()
        self.assertGreater(share(pixels, is_white), 0.3, 'no white paper')
        self.assertLess(share(pixels, is_dark), 0.2)

    def test_display_mode_0_hands_the_pdf_to_the_desktops_application(self):
        app = PdfApplication()
        self.addCleanup(app.remove)
        f = self.started(settings(self.db, display_mode=0), env=app.env)
        copy_text(INVOICE)
        opened = wait_until(app.opened, timeout=10)
        self.assertEqual(opened, [os.path.join(f.path, 'fa.pdf')])
        pump(0.5)
        self.assertEqual(windows_named('Form3'), [])

        # The short description goes the same way; in display mode 1 it opens in the window.
        self.choose_help()
        self.assertTrue(wait_until(lambda: len(app.opened()) == 2, timeout=10), app.opened())
        self.assertEqual(app.opened()[1], os.path.join(f.path, 'mirvaklon.pdf'))
        with open(f.ini, 'w', encoding='utf-8') as ini:
            ini.write(settings(self.db, display_mode=1))
        self.choose_help()
        self.preview_window()
        self.assertEqual(len(app.opened()), 2)

    def choose(self, caption):
        self.assertTrue(self.menu.choose(tray_icons()[0], caption), f'"{caption}" was not chosen')

    def choose_help(self):
        self.choose('stručný popis')

    def test_a_company_number_shows_its_card_page_from_the_scripts(self):
        server = CardServer()
        self.addCleanup(server.stop)
        f = self.started(settings(self.db, card=True, skripty=server.base))
        copy_text('12345679')
        window = self.preview_window()
        self.assertTrue(wait_until(lambda: server.card_paths(), timeout=30), 'no request reached the scripts')
        self.assertEqual(server.card_paths(), [f'/karta_firma.php?icof=12345679&ico={COMPANY_A}'])

        x, y, w, h = self.expected_place()
        self.assertEqual(window_geometry(window), (x, y, w, h))
        page = lambda: screenshot(x + 3, y + 44, w - 6, h - 47)  # noqa: E731
        self.assertTrue(wait_until(lambda: share(page(), near(CARD_COLOUR)) > 0.5, timeout=30),
                        'the card page did not appear')

        # The program ends cleanly with the card still shown.
        self.choose('ukončit aplikaci')
        self.assertTrue(wait_until(lambda: f.process.poll() is not None, timeout=15), 'the program did not end')
        self.assertEqual(f.process.returncode, 0)

    def desktop_browser(self):
        """The desktop's browser for http(s) as a recorder of the addresses it is given: the
        environment that makes it so, and the file it writes."""
        home = tempfile.mkdtemp(prefix='mirvaklon-browser-')
        self.addCleanup(shutil.rmtree, home, True)
        record = os.path.join(home, 'opened.txt')
        os.makedirs(os.path.join(home, 'data', 'applications'))
        os.makedirs(os.path.join(home, 'config'))
        recorder = os.path.join(home, 'recorder.sh')
        with open(recorder, 'w') as f:
            f.write(f'#!/bin/sh\necho "$1" >> {record}\n')
        os.chmod(recorder, 0o755)
        with open(os.path.join(home, 'data', 'applications', 'recorder.desktop'), 'w') as f:
            f.write(f'[Desktop Entry]\nType=Application\nName=Recorder\nExec={recorder} %u\n'
                    'MimeType=x-scheme-handler/http;x-scheme-handler/https;\n')
        with open(os.path.join(home, 'config', 'mimeapps.list'), 'w') as f:
            f.write('[Default Applications]\nx-scheme-handler/http=recorder.desktop\n'
                    'x-scheme-handler/https=recorder.desktop\n')
        env = {'XDG_DATA_HOME': os.path.join(home, 'data'), 'XDG_CONFIG_HOME': os.path.join(home, 'config'),
               'BROWSER': ''}
        return env, record

    def test_a_link_to_another_origin_opens_in_the_desktops_browser_and_the_card_stays(self):
        for new_window in (False, True):
            with self.subTest(new_window=new_window):
                elsewhere = CardServer()   # another port: another origin
                self.addCleanup(elsewhere.stop)
                server = CardServer(link=f'{elsewhere.base}/jinde.html', new_window=new_window)
                self.addCleanup(server.stop)
                env, record = self.desktop_browser()
                f = self.started(settings(self.db, card=True, skripty=server.base), env)
                copy_text('12345679')
                window = self.preview_window()
                x, y, w, h = self.expected_place()
                page = lambda: screenshot(x + 3, y + 44, w - 6, h - 47)  # noqa: E731
                self.assertTrue(wait_until(lambda: share(page(), near(CARD_COLOUR)) > 0.5, timeout=30),
                                'the card page did not appear')

                xdotool('mousemove', str(x + w // 2), str(y + h // 2), 'click', '1')
                self.assertTrue(wait_until(lambda: os.path.exists(record), timeout=15),
                                'the desktop browser was not asked')
                with open(record) as r:
                    self.assertEqual(r.read().split(), [f'{elsewhere.base}/jinde.html'])
                # The window stayed on the card: the other origin was never loaded in the program.
                pump(1)
                self.assertEqual(elsewhere.paths, [])
                self.assertGreater(share(page(), near(CARD_COLOUR)), 0.5)
                self.assertEqual(windows_named('Form3'), [window])
                f.stop()
                wait_until(lambda: not tray_icons(), timeout=5)

    def test_fifty_copies_leave_one_window_and_no_growing_memory(self):
        f = self.started(settings(self.db))
        numbers = [INVOICE, f'{YEAR - 1}000123', '1100000123', '87654321', '1200000456', '12345678']
        copy_text(numbers[0])
        self.preview_window()
        pump(2)
        first = vm_rss_kib(f.process.pid)

        began = time.monotonic()
        for i in range(1, 51):
            copy_text(numbers[i % len(numbers)])
            pump(max(0.0, began + i * 0.095 - time.monotonic()))
        self.assertLess(time.monotonic() - began, 5.5)
        pump(2)
        self.assertEqual(len(windows_named('Form3')), 1)
        after = vm_rss_kib(f.process.pid)
        print(f'VmRSS after the first showing {first} KiB, after fifty more {after} KiB', file=sys.stderr)
        self.assertLess(after, first * 1.15 + 8 * 1024)


if __name__ == '__main__':
    unittest.main(verbosity=2)

"""What the card page is refused: a download it asks for is never saved, however it asks, and the
card stays with the program answering; a card server whose certificate does not hold gets no
request, and the window shows the engine's error page instead of the card."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from support.accessible import GLib, accessible_app, find
from support.cardserver import CARD_COLOUR, DOWNLOAD_BANDS, DOWNLOAD_MARKER, DOWNLOAD_SIZE, CardServer
from support.desktop import (close_menu, copy_text, pump, right_click_menu, tray_icons, wait_until, windows_named,
                             xdotool)
from support.localdb import COMPANY_A, LocalDbTestCase
from support.screen import near, screen_size, screenshot, share
from test_preview import settings

MAKE_CERTIFICATES = os.path.join(os.path.dirname(__file__), '..', '..', '..', 'scripts', 'make-certificates.sh')
CARD = '12345679'
CARD_PATH = f'/karta_firma.php?icof={CARD}&ico={COMPANY_A}'


class UserHome:
    """A throw-away home folder for the program: the desktop's download folder as its
    user-dirs.dirs names it (Stažené), the usual ~/Downloads beside it, and, when asked, the NSS
    database from which the engine takes the authorities the user trusts."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix='mirvaklon-home-')
        config = os.path.join(self.path, '.config')
        self.downloads = [os.path.join(self.path, 'Stažené'), os.path.join(self.path, 'Downloads')]
        for folder in [config] + self.downloads:
            os.makedirs(folder)
        with open(os.path.join(config, 'user-dirs.dirs'), 'w', encoding='utf-8') as f:
            f.write('XDG_DOWNLOAD_DIR="$HOME/Stažené"\n')
        self.env = {'HOME': self.path, 'XDG_CONFIG_HOME': config, 'XDG_DOWNLOAD_DIR': self.downloads[0],
                    'XDG_DATA_HOME': os.path.join(self.path, '.local', 'share'),
                    'XDG_CACHE_HOME': os.path.join(self.path, '.cache')}

    def trust(self, authority):
        """Adds a certificate authority to the user's NSS database as one that issues servers'
        certificates."""
        db = 'sql:' + os.path.join(self.path, '.pki', 'nssdb')
        os.makedirs(db[4:])
        subprocess.run(['certutil', '-N', '-d', db, '--empty-password'], check=True, capture_output=True)
        subprocess.run(['certutil', '-A', '-d', db, '-n', 'mirvaklon test authority', '-t', 'C,,', '-i', authority],
                       check=True, capture_output=True)

    def saved(self):
        """Every file in the download folders."""
        return [os.path.join(d, name) for folder in self.downloads for d, _, names in os.walk(folder) for name in names]

    def holding(self, marker):
        """The files anywhere in the home folder that hold the marker."""
        return [path for path in files(self.path) if marker in read(path)]

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def files(folder):
    return sorted(os.path.join(d, name) for d, _, names in os.walk(folder) for name in names
                  if os.path.isfile(os.path.join(d, name)))


def texts(node, depth=0):
    """The names of an accessible object and of those below it (a web page's texts are its
    objects' names); what goes away during the walk is left out."""
    if node is None or depth > 40:
        return []
    found = []
    try:
        if node.get_name():
            found.append(node.get_name())
        for i in range(node.get_child_count()):
            found += texts(node.get_child_at_index(i), depth + 1)
    except GLib.Error:
        pass
    return found


def read(path):
    try:
        with open(path, 'rb') as f:
            return f.read()
    except OSError:   # gone meanwhile, or a socket
        return b''


class CardRefusals(LocalDbTestCase):
    def user_home(self):
        home = UserHome()
        self.addCleanup(home.remove)
        return home

    def card_server(self, **options):
        server = CardServer(**options)
        self.addCleanup(server.stop)
        return server

    def preview_window(self):
        windows = wait_until(lambda: windows_named('Form3'), timeout=10)
        self.assertEqual(len(windows), 1, 'one preview window')
        return windows[0]

    def page_area(self):
        """(x, y, width, height) of the web page in the preview window: below its button panel."""
        width, height = screen_size()
        x, y, w, h = width - 825, 25, 800, height - 50
        return x + 3, y + 44, w - 6, h - 47

    def card_share(self):
        return share(screenshot(*self.page_area()), near(CARD_COLOUR))

    def assert_answers(self, pid):
        """The program's tray menu opens at once and closes again."""
        icons = wait_until(lambda: tray_icons(pid), timeout=5)
        self.assertTrue(icons, f'no tray icon of the program; the tray holds {tray_icons()}')
        opened = right_click_menu(icons[0], pid)
        self.assertTrue(opened, 'the tray menu did not open')
        self.assertLess(opened[0], 2, 'seconds until the tray menu opened')
        self.assertTrue(close_menu(opened[1], pid), 'the tray menu stayed')

    def test_a_download_the_card_page_asks_for_is_never_saved_and_the_card_stays(self):
        home = self.user_home()
        server = self.card_server(downloads=True)
        f = self.started(settings(self.db, card=True, skripty=server.base), home.env)
        pid = f.process.pid
        copy_text(CARD)
        window = self.preview_window()
        self.assertTrue(wait_until(lambda: self.card_share() > 0.5, timeout=30), 'the card page did not appear')
        program_files = files(f.path)

        x, y, w, h = self.page_area()
        band = h / len(DOWNLOAD_BANDS)
        for i, (how, path, _) in enumerate(DOWNLOAD_BANDS):
            with self.subTest(how):
                # Only what this band adds counts: a fault shows at the way of asking that has it.
                saved, holding = set(home.saved()), set(home.holding(DOWNLOAD_MARKER))
                xdotool('mousemove', str(x + w // 2), str(int(y + (i + 0.5) * band)), 'click', '1')
                if path:
                    self.assertTrue(wait_until(lambda: path in server.paths, timeout=10), f'{path} was not asked for')
                # An accepted download of this size is on the disk well within this time.
                pump(3)
                self.assertEqual(sorted(set(home.saved()) - saved), [], 'saved in a download folder')
                self.assertEqual(sorted(set(home.holding(DOWNLOAD_MARKER)) - holding), [], 'saved in the home folder')
                self.assertEqual(files(f.path), program_files, 'the program folder changed')
                self.assertGreater(self.card_share(), 0.5, 'the card went away')
                self.assertEqual(windows_named('Form3'), [window])
                self.assertIsNone(f.process.poll(), 'the program ended')
                self.assert_answers(pid)

        # Either way is fine; the log says how far the engine read before it let go.
        for path, written in sorted(server.sent.items()):
            state = 'whole' if written == DOWNLOAD_SIZE else f'{written} of {DOWNLOAD_SIZE} bytes handed over'
            print(f'download {path}: body {state}', file=sys.stderr)

    def test_a_card_server_whose_certificate_does_not_hold_gets_no_request(self):
        certificates = tempfile.mkdtemp(prefix='mirvaklon-tls-')
        self.addCleanup(shutil.rmtree, certificates, True)
        subprocess.run(['bash', MAKE_CERTIFICATES, 'ca', certificates], check=True)
        cases = (
            # what, the host the server's certificate names, whether the user trusts its
            # authority, the engine's error (None: the card is shown)
            ('an authority the user does not trust', '127.0.0.1', False, 'ERR_CERT_AUTHORITY_INVALID'),
            ('a trusted certificate for another host', 'localhost', True, 'ERR_CERT_COMMON_NAME_INVALID'),
            ('a trusted certificate for the address', '127.0.0.1', True, None),
        )
        for what, host, trusted, error in cases:
            with self.subTest(what):
                name = f'card-{host}'
                subprocess.run(['bash', MAKE_CERTIFICATES, 'server', certificates, name, host], check=True)
                server = self.card_server(tls=(os.path.join(certificates, f'{name}.pem'),
                                               os.path.join(certificates, f'{name}.key')))
                home = self.user_home()
                if trusted:
                    home.trust(os.path.join(certificates, 'ca.pem'))
                # The engine shows the web page to the accessibility bus only when told.
                env = dict(home.env, QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY='1')
                f = self.started(settings(self.db, card=True, skripty=server.base + '/skripty'), env)
                try:
                    self.check_card_over_tls(f.process.pid, server, error)
                finally:
                    f.stop()
                    wait_until(lambda: not tray_icons(), timeout=5)

    def check_card_over_tls(self, pid, server, error):
        copy_text(CARD)
        self.preview_window()
        if error is None:
            self.assertTrue(wait_until(lambda: self.card_share() > 0.5, timeout=30), 'the card page did not appear')
            self.assertEqual(server.card_paths(), ['/skripty' + CARD_PATH])
            return
        self.assertTrue(wait_until(lambda: server.handshakes, timeout=30), 'the engine did not connect')
        shown = wait_until(lambda: error in (self.page_text(pid) or ''), timeout=15)
        self.assertTrue(shown, f'no {error} on the page: {self.page_text(pid)!r}')
        # Nothing on the error page leads through to the card.
        x, y, w, h = self.page_area()
        for i in range(1, 4):
            xdotool('mousemove', str(x + w // 2), str(y + i * h // 4), 'click', '1')
        pump(1)
        self.assertEqual(server.paths, [])
        self.assertNotIn('ok', server.handshakes)
        self.assertLess(self.card_share(), 0.01)
        print(f'{error}: the server saw {server.handshakes}', file=sys.stderr)

    def page_text(self, pid):
        """The texts of the web page in the program's window as the accessibility bus shows them,
        joined; None while there is no page."""
        document = find(accessible_app(pid), 'document web')
        return ' '.join(texts(document)) if document is not None else None

if __name__ == '__main__':
    unittest.main(verbosity=2)

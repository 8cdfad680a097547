"""The built program as a user runs it: a copy of the program folder in a throw-away place, started
and stopped; and a test case that stops the programs each test started."""
import os
import shutil
import subprocess
import tempfile
import unittest

from support.accessible import MenuReader
from support.desktop import empty_clipboard, tray_icons, wait_until

PROGRAM_DIR = os.environ['MV_PROGRAM_DIR']


class ProgramFolder:
    """A copy of the built program folder (its plug-ins too) in a temporary place, as a user unpacks
    it; without the settings file and the documents a run of the build left there."""

    def __init__(self, ini=None):
        self.path = tempfile.mkdtemp(prefix='mirvaklon-e2e-')
        shutil.copytree(PROGRAM_DIR, self.path, dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns('*.INI', '*.pdf.*', 'fa.pdf', 'obj.pdf', 'sml.pdf'))
        self.ini = os.path.join(self.path, 'mirvaklon.INI')
        if ini is not None:
            with open(self.ini, 'w', encoding='utf-8') as f:
                f.write(ini)
        self.process = None

    def start(self, env=None):
        """Starts the folder's program, the environment's variables added to the test's."""
        # Tests run as root, where the browser engine needs its sandbox off.
        full = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', QTWEBENGINE_DISABLE_SANDBOX='1')
        full.update(env or {})
        self.process = subprocess.Popen([os.path.join(self.path, 'mirvaklon')], env=full)
        return self.process

    def run_again(self, timeout=5):
        """A second start of the same executable; its exit code."""
        return subprocess.run([os.path.join(self.path, 'mirvaklon')], timeout=timeout).returncode

    def read_ini(self):
        """The settings file's text, or None while there is none."""
        data = read_bytes(self.ini)
        return None if data is None else data.decode('utf-8')

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.path, ignore_errors=True)


def read_bytes(path):
    """A file's bytes, or None while it is not there."""
    try:
        with open(path, 'rb') as f:
            return f.read()
    except FileNotFoundError:
        return None


def vm_rss_kib(pid):
    """The resident memory of a process, in KiB."""
    with open(f'/proc/{pid}/status') as f:
        for line in f:
            if line.startswith('VmRSS:'):
                return int(line.split()[1])
    return 0


class ProgramTestCase(unittest.TestCase):
    """Each test gets a tray menu reader, made before any program starts; the programs a test
    started are stopped after it (also after a failed setUp), and the tray host lets go of their
    icons before the next test."""

    def setUp(self):
        # Each test, and each program it starts, begins with an empty clipboard, as in a new
        # session: a start takes a text offered again just after it for a clipboard manager's
        # refill of the text it emptied away, and that must not be one copied by an earlier test.
        empty_clipboard()
        self.menu = MenuReader()
        # Cleanups run last to first: this one after every program has stopped.
        self.addCleanup(wait_until, lambda: not tray_icons(), timeout=5)

    def program_folder(self, ini=None):
        """A program folder whose program is stopped and which is removed after the test."""
        f = ProgramFolder(ini)
        self.addCleanup(f.stop)
        return f

    def started(self, ini, env=None, keep_clipboard=False):
        """A program folder whose program runs and shows its one tray icon; the clipboard is
        emptied before the start unless the test put something there for the start to find."""
        if not keep_clipboard:
            empty_clipboard()
        f = self.program_folder(ini)
        f.start(env)
        self.assertTrue(wait_until(lambda: len(tray_icons()) == 1, timeout=10), 'tray icon did not appear')
        return f

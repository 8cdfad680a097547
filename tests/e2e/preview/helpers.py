"""What the preview tests need around the program: a seeded local MariaDB, a card page server on
loopback, a PDF application registered for the desktop, screenshots and memory figures."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, '..', '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'e2e', 'app'))
from desktop import PROGRAM_DIR, ProgramFolder, copy_text, window_geometry  # noqa: E402,F401 (the tests take them from here)
from localdb import COMPANY_A, LocalDbTestCase  # noqa: E402,F401 (the tests take them from here)
from cardserver import CARD_COLOUR, CardServer  # noqa: E402,F401 (the tests take them from here)


class PdfApplication:
    """A handler registered as the desktop's PDF application in a test-only XDG environment; it
    writes the file it is asked to open into a record file."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix='mirvaklon-xdg-')
        self.record = os.path.join(self.root, 'opened.txt')
        handler = os.path.join(self.root, 'open-pdf.sh')
        with open(handler, 'w') as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.record}"\n')
        os.chmod(handler, 0o755)
        data = os.path.join(self.root, 'data')
        config = os.path.join(self.root, 'config')
        os.makedirs(os.path.join(data, 'applications'))
        os.makedirs(config)
        with open(os.path.join(data, 'applications', 'mv-test-pdf.desktop'), 'w') as f:
            f.write('[Desktop Entry]\nType=Application\nName=Test PDF\n'
                    f'Exec={handler} %f\nMimeType=application/pdf;\nNoDisplay=true\n')
        with open(os.path.join(config, 'mimeapps.list'), 'w') as f:
            f.write('[Default Applications]\napplication/pdf=mv-test-pdf.desktop\n')
        self.env = {'XDG_DATA_HOME': data, 'XDG_CONFIG_HOME': config, 'XDG_DATA_DIRS': data,
                    'XDG_CURRENT_DESKTOP': '', 'DE': ''}

    def opened(self):
        try:
            with open(self.record) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def program_folder(ini):
    """A throw-away copy of the program folder with its browser-engine module."""
    folder = ProgramFolder(ini)
    plugins = os.path.join(PROGRAM_DIR, 'plugins')
    if os.path.isdir(plugins) and not os.path.isdir(os.path.join(folder.path, 'plugins')):
        shutil.copytree(plugins, os.path.join(folder.path, 'plugins'))
    return folder


def start(folder, extra_env=None):
    """Starts the program of the folder; the browser engine runs without its sandbox as root (tests
    only)."""
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', QTWEBENGINE_DISABLE_SANDBOX='1')
    env.update(extra_env or {})
    folder.process = subprocess.Popen([os.path.join(folder.path, 'mirvaklon')], env=env)
    return folder.process


def screen_size():
    info = subprocess.run(['xwininfo', '-root'], capture_output=True, text=True).stdout
    return int(re.search(r'Width:\s+(\d+)', info).group(1)), int(re.search(r'Height:\s+(\d+)', info).group(1))


def screenshot(x, y, w, h):
    """RGB pixels of a part of the screen, as the user sees it."""
    raw = subprocess.run(['import', '-window', 'root', '-crop', f'{w}x{h}+{x}+{y}', '+repage', '-depth', '8', 'rgb:-'],
                         check=True, capture_output=True).stdout
    return [raw[i:i + 3] for i in range(0, len(raw) - 2, 3)]


def share(pixels, test):
    return sum(1 for p in pixels if test(p)) / max(1, len(pixels))


def is_dark(p):
    return max(p) < 90


def is_white(p):
    return min(p) > 235


def near(colour, tolerance=24):
    return lambda p: all(abs(a - b) <= tolerance for a, b in zip(p, colour))


def vm_rss_kib(pid):
    with open(f'/proc/{pid}/status') as f:
        for line in f:
            if line.startswith('VmRSS:'):
                return int(line.split()[1])
    return 0

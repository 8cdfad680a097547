"""Clipboard managers beside the program: our stand-in for one that prevents an empty clipboard
(the built tool clip_keeper, as KDE's Klipper does by default) and CopyQ with its default settings
in a fresh configuration."""
import os
import select
import shutil
import subprocess
import tempfile

from support.desktop import wait_until
from support.program import PROGRAM_DIR

CLIP_KEEPER = os.environ.get('MV_CLIP_KEEPER') or os.path.join(PROGRAM_DIR, '..', 'tests', 'support', 'clip_keeper')


class ClipKeeper:
    """Reads every new owner's text and takes the clipboard back with the last one when it is
    emptied or its owner goes away."""

    def __init__(self):
        # Its input stays open: it runs until the input closes.
        self.process = subprocess.Popen([CLIP_KEEPER], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.ready = self.line(10) == 'ready'

    def line(self, timeout):
        """Its next line of output, or None when none came in time."""
        readable, _, _ = select.select([self.process.stdout], [], [], timeout)
        return self.process.stdout.readline().rstrip('\n') if readable else None

    def wait_for(self, expected, timeout=5):
        """Whether the line came within the time, the lines before it passed over."""
        while True:
            line = self.line(timeout)
            if line is None or line == expected:
                return line == expected

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        self.process.stdin.close()


class CopyQ:
    """The CopyQ server with a fresh configuration in a throw-away home, and its command line."""

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix='mirvaklon-copyq-')
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, 'config'),
                        XDG_DATA_HOME=os.path.join(self.home, 'data'), XDG_CACHE_HOME=os.path.join(self.home, 'cache'))
        self.process = subprocess.Popen(['copyq'], env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.ready = bool(wait_until(lambda: self.command('size') is not None, timeout=15, step=0.2))

    def command(self, *args):
        """The output of a copyq command to the running server, or None when it did not answer."""
        try:
            r = subprocess.run(['copyq', *args], env=self.env, capture_output=True, text=True, timeout=5)
        except subprocess.TimeoutExpired:
            return None
        return r.stdout if r.returncode == 0 else None

    def history(self):
        """The texts in its history, newest first."""
        size = int(self.command('size') or 0)
        return [self.command('read', str(i)) for i in range(size)]

    def stop(self):
        if self.process.poll() is None:
            self.command('exit')
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)

"""Another program that owns the clipboard with a text of any size (the built tool clip_owner): it
answers conversions as real programs do, in chunks (INCR) for large texts, and reports how each
transfer ended."""
import os
import select
import subprocess

from support.program import PROGRAM_DIR

CLIP_OWNER = os.environ.get('MV_CLIP_OWNER') or os.path.join(PROGRAM_DIR, '..', 'tests', 'support', 'clip_owner')


class ClipOwner:
    def __init__(self, size, *options):
        # Its input stays open: it owns the clipboard until the input closes.
        self.process = subprocess.Popen([CLIP_OWNER, str(size), *options], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.ready = self.line(10) == 'ready'

    def line(self, timeout):
        """Its next line of output, or None when none came in time."""
        readable, _, _ = select.select([self.process.stdout], [], [], timeout)
        return self.process.stdout.readline().strip() if readable else None

    def report(self, timeout=5):
        """How the last transfer ended: ('done' or 'abandoned', bytes sent), or None."""
        words = (self.line(timeout) or '').split()
        return (words[0], int(words[1])) if len(words) == 2 else None

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        self.process.stdin.close()

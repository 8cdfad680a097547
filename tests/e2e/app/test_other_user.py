"""Another user on the same machine, made for the test (root only): what they leave in /tmp does
not stop the program, and the documents it writes into a folder they can read are not theirs to
read."""
import datetime
import glob
import os
import signal
import subprocess
import tempfile
import unittest

from support.desktop import copy_text, tray_icons, wait_until
from support.localdb import LocalDbTestCase

SWITCHES = 'CheckBox1_Checked=True\nCheckBox3_Checked=True\nCheckBox5_Checked=True\nRadioGroup2_ItemIndex=1\n'

# Holds an exclusive lock on each file named, made in folders of the user's own, until killed.
HOLDER = r'''
import fcntl, os, sys, time
held = []
for path in sys.argv[1:]:
    os.makedirs(os.path.dirname(path), mode=0o755, exist_ok=True)
    f = open(path, 'w')
    fcntl.flock(f, fcntl.LOCK_EX)
    held.append(f)
print('held', flush=True)
time.sleep(600)
'''


@unittest.skipUnless(os.geteuid() == 0, 'making another user needs root')
class AnotherUser(LocalDbTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.user = f'mvother{os.getpid()}'
        subprocess.run(['useradd', '--system', '--no-create-home', '--shell', '/usr/sbin/nologin', cls.user],
                       check=True)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(['pkill', '-KILL', '-u', cls.user], check=False)
        subprocess.run(['userdel', cls.user], check=False)
        super().tearDownClass()

    def as_other(self, *command, **options):
        return subprocess.run(['runuser', '-u', self.user, '--', *command], capture_output=True, **options)

    def lock_name(self):
        """The name the program gives its single-instance lock, seen in a runtime folder of its own."""
        runtime = tempfile.mkdtemp(prefix='mirvaklon-runtime-')
        self.addCleanup(subprocess.run, ['rm', '-rf', runtime])
        folder = self.started(self.db.settings(), env={'XDG_RUNTIME_DIR': runtime})
        self.assertTrue(wait_until(lambda: glob.glob(os.path.join(runtime, 'mirvaklon-*.lock')), timeout=5))
        name = os.path.basename(glob.glob(os.path.join(runtime, 'mirvaklon-*.lock'))[0])
        folder.stop()
        self.assertTrue(wait_until(lambda: not tray_icons(), timeout=5))
        return name

    def test_their_lock_in_tmp_does_not_stop_the_program(self):
        name = self.lock_name()
        own = f'/tmp/mirvaklon-{os.getuid()}'
        subprocess.run(['rm', '-rf', own], check=True)
        # Theirs: the folder the program would make for itself, the lock inside it, and the same
        # lock directly in /tmp; all held.
        paths = [os.path.join(own, name), os.path.join('/tmp', name)]
        holder = subprocess.Popen(['runuser', '-u', self.user, '--', 'python3', '-c', HOLDER, *paths],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                  start_new_session=True)

        def stop_holder():
            # runuser passes no SIGKILL on: the whole group goes.
            os.killpg(holder.pid, signal.SIGKILL)
            holder.wait()
            holder.stdout.close()
        self.addCleanup(stop_holder)
        self.addCleanup(subprocess.run, ['rm', '-rf', own, os.path.join('/tmp', name)])
        self.assertEqual(holder.stdout.readline().strip(), 'held')
        self.assertNotEqual(os.stat(own).st_uid, os.getuid())

        # Without a runtime folder the program would look in /tmp: it starts, and stays.
        folder = self.started(self.db.settings(), env={'XDG_RUNTIME_DIR': ''})
        self.assertFalse(wait_until(lambda: folder.process.poll() is not None, timeout=2))
        self.assertEqual(len(tray_icons()), 1)

    def test_they_cannot_read_a_written_document(self):
        folder = self.started(self.db.settings(switches=SWITCHES))
        # A program folder shared with the other users of the machine.
        os.chmod(folder.path, 0o755)
        year = datetime.date.today().year
        copy_text(f'{year}000123')
        path = os.path.join(folder.path, 'fa.pdf')
        self.assertTrue(wait_until(lambda: os.path.exists(path), timeout=10))
        # They see the folder and the file in it, and read what is theirs to read there...
        listing = self.as_other('ls', folder.path, text=True)
        self.assertEqual(listing.returncode, 0, listing.stderr)
        self.assertIn('fa.pdf', listing.stdout.split())
        self.assertEqual(self.as_other('cat', os.path.join(folder.path, 'index.html')).returncode, 0)
        # ...but not the document.
        reading = self.as_other('cat', path, text=True)
        self.assertNotEqual(reading.returncode, 0)
        self.assertIn('Permission denied', reading.stderr)
        self.assertEqual(os.stat(path).st_mode & 0o777, 0o600)


if __name__ == '__main__':
    unittest.main()

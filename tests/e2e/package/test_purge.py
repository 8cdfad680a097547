"""Purging the installed package (scripts/test-package.sh runs this last, with MV_PACKAGE_FILES
naming the list `dpkg -L mirvaklon` gave after the installation): every file and folder of the
package goes, the machine's settings too; what a user's program wrote in their own folder stays."""
import os
import subprocess
import unittest

from support.installed import SETTINGS_TITLE, User, can_run, installed_version
from support.desktop import tray_icons, wait_until, windows_named, xdotool

FILES = os.environ.get('MV_PACKAGE_FILES')


def owned_by_another_package(path):
    """A shared folder such as /usr/share/applications, which dpkg leaves while other packages use it."""
    r = subprocess.run(['dpkg-query', '-S', path], capture_output=True, text=True)
    return r.returncode == 0


@unittest.skipUnless(can_run() and FILES, 'needs root, the installed package and MV_PACKAGE_FILES')
class Purge(unittest.TestCase):
    def test_purge_leaves_nothing_of_the_package_and_the_users_folder_in_place(self):
        with open(FILES) as f:
            paths = [line.strip() for line in f if line.strip() not in ('', '/.')]
        self.assertIn('/usr/lib/mirvaklon/mirvaklon', paths)
        self.assertIn('/etc/mirvaklon/mirvaklon.INI', paths)

        # A user's first start: the settings closed, their file written in their folder.
        user = User(self, 'e')
        user.start()
        dialog = wait_until(lambda: windows_named(SETTINGS_TITLE), timeout=15)
        self.assertTrue(dialog, 'the settings dialog did not open at the first start')
        xdotool('windowactivate', '--sync', dialog[0])
        xdotool('key', 'alt+F4')
        self.assertTrue(wait_until(lambda: os.path.exists(user.ini), timeout=5), 'no settings file in their folder')
        user.stop()
        self.assertTrue(wait_until(lambda: not tray_icons(), timeout=5))

        r = subprocess.run(['apt-get', 'purge', '-y', '-q', 'mirvaklon'], capture_output=True, text=True,
                           env=dict(os.environ, DEBIAN_FRONTEND='noninteractive'))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIsNone(installed_version())
        # Not even the "config-files" state: purged.
        self.assertNotEqual(subprocess.run(['dpkg-query', '-W', '-f=${Status}', 'mirvaklon'],
                                           capture_output=True, text=True).stdout.split()[-1:], ['config-files'])
        left = [p for p in paths if os.path.lexists(p) and not (os.path.isdir(p) and owned_by_another_package(p))]
        self.assertEqual(left, [])
        self.assertFalse(os.path.lexists('/etc/mirvaklon'))
        self.assertTrue(os.path.isfile(user.ini), 'the purge took the user\'s settings')


if __name__ == '__main__':
    unittest.main()

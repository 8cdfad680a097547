"""A desktop without a tray host at the program's start (GNOME without its AppIndicator extension):
the program runs on, and its icon appears once a host starts later."""
import os
import subprocess
import unittest

from support.desktop import pump, tray_icons, wait_until
from support.program import ProgramTestCase

CONFIGURED = '[TForm4]\nEdit1_Text=12345679\nCheckBox2_Checked=True\n'


class TrayHostStartedLater(ProgramTestCase):
    def setUp(self):
        super().setUp()
        # An X server of its own, with no tray host on it.
        read, write = os.pipe()
        server = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', '1024x768x24',
                                   '-nolisten', 'tcp'], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as displayfd:
            number = displayfd.readline().strip()
        self.addCleanup(self.stop, server)
        self.assertTrue(number, 'the own X server did not start')
        # The helpers look at the display of the environment: ours for this test.
        self.addCleanup(os.environ.__setitem__, 'DISPLAY', os.environ['DISPLAY'])
        os.environ['DISPLAY'] = ':' + number

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.terminate()
            process.wait()

    def test_the_program_runs_on_and_its_icon_comes_with_the_host(self):
        f = self.program_folder(CONFIGURED)
        f.start({'DISPLAY': os.environ['DISPLAY'], 'XAUTHORITY': ''})
        pump(2)
        self.assertIsNone(f.process.poll(), 'the program ended without a tray host')
        self.assertEqual(tray_icons(), [])

        host = subprocess.Popen(['trayer', '--edge', 'top', '--align', 'right', '--widthtype', 'pixel',
                                 '--width', '200', '--height', '32', '--transparent', 'false'],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop, host)
        self.assertTrue(wait_until(lambda: len(tray_icons(f.process.pid)) == 1, timeout=10),
                        'the icon did not appear when the tray host started')
        self.assertIsNone(f.process.poll())

        # The program still answers: a later start's command ends it.
        ended = subprocess.run([os.path.join(f.path, 'mirvaklon'), '--quit'], timeout=10)
        self.assertEqual(ended.returncode, 0)
        self.assertEqual(f.process.wait(timeout=10), 0)


if __name__ == '__main__':
    unittest.main()
